#pragma once

#include "Core/Extraction.h"
#include "ZaltEngine/Context.h"

#include <QList>

namespace zalt {

// Which code units a line holds, read once for all its extractors: each ASCII unit on its own,
// the others as a whole.
class LineUnits {
public:
    explicit LineUnits(QStringView text)
    {
        for (const QChar c : text) {
            const char16_t u = c.unicode();
            if (u < 0x80)
                m_ascii[u >> 6] |= quint64(1) << (u & 63);
            else
                m_other = true;
        }
    }
    // `unit` < 0x80.
    bool has(char16_t unit) const { return (m_ascii[unit >> 6] >> (unit & 63)) & 1; }
    bool hasAsciiDigit() const { return (m_ascii[0] >> '0') & 0x3FF; }
    // Whether it holds a unit from U+0080 on.
    bool hasOther() const { return m_other; }

private:
    quint64 m_ascii[2] = {0, 0};
    bool m_other = false;
};

// Proposes typed pieces of one line. Called on the evaluating thread, one line at a time.
class Extractor {
public:
    virtual ~Extractor() = default;
    // Appends the proposals for the line's text (with its terminator) to `proposals`, in any
    // order, with the line's context: all extractors of a line fill one list for the merge.
    virtual void propose(const QString &string, Context &context, QList<Extraction> &proposals) = 0;
    // False only when propose() would propose nothing for a line that holds `units`, so that the
    // calculator need not ask: most extractors of fixed shapes need a unit most lines lack.
    virtual bool mayPropose(const LineUnits &units) const
    {
        Q_UNUSED(units);
        return true;
    }

    // The proposals alone.
    QList<Extraction> extract(const QString &string, Context &context)
    {
        QList<Extraction> proposals;
        propose(string, context, proposals);
        return proposals;
    }
};

} // namespace zalt
