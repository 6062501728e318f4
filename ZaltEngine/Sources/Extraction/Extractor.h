#pragma once

#include "ZaltEngine/Context.h"
#include "ZaltEngine/Extraction.h"

#include <QList>

namespace zalt {

// Proposes typed pieces of one line. Called on the evaluating thread, one line at a time.
class Extractor {
public:
    virtual ~Extractor() = default;
    // Appends the proposals for the line's text (with its terminator) to `proposals`, in any
    // order, with the line's context: all extractors of a line fill one list for the merge.
    virtual void propose(const QString &string, Context &context, QList<Extraction> &proposals) = 0;

    // The proposals alone.
    QList<Extraction> extract(const QString &string, Context &context)
    {
        QList<Extraction> proposals;
        propose(string, context, proposals);
        return proposals;
    }
};

} // namespace zalt
