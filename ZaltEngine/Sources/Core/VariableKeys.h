#pragma once

#include <QString>
#include <QStringView>
#include <QVarLengthArray>

namespace zalt {

// The context keys ("var_" + name) of stretches of a line, as a variable's name is stored: the
// stretch lower-cased, in canonical form. What the variables a line reads and the names it could
// define are looked up by, one rule for both. Nearly every line is lowered once, in place, its
// offsets kept: an ASCII line directly, another through a lower-cased copy of the same length that
// holds nothing from U+0300 on (such a text is its own canonical form). Any other line has each
// stretch lowered and made canonical on its own.
class VariableKeys {
public:
    // `text` must outlive the keys.
    explicit VariableKeys(QStringView text);

    // The key of the stretch [from, to) of the text; valid until the next call.
    QStringView key(qsizetype from, qsizetype to);
    // Whether the key of a stretch that starts at `from` starts with loweredAt(from), the character
    // there lowered (not where lowering changes the line's length).
    bool startsKnown(qsizetype) const { return m_inPlace; }
    QChar loweredAt(qsizetype position) const { return m_lowered[position]; }
    // The length of that key, where it follows from the stretch's alone (-1 where it does not).
    qsizetype keyLength(qsizetype from, qsizetype to) const { return m_inPlace ? m_prefix + to - from : -1; }

private:
    QStringView m_text;
    // The text lowered, when it is lowered in place.
    QVarLengthArray<QChar, 256> m_lowered;
    bool m_inPlace = false;
    QVarLengthArray<QChar, 64> m_key;
    qsizetype m_prefix;
    QString m_made;
};

} // namespace zalt
