/*
 * Produces the context key of a stretch of a line: the var prefix followed by the stretch lowered.
 * The constructor decides once whether the lowered line can be indexed with the original offsets;
 * if so key() copies a slice of m_lowered after the prefix kept in m_key, and otherwise it lowers
 * and canonicalizes each stretch on its own into m_made.
 */
#include "Core/VariableKeys.h"

#include "Core/CharacterBoundaries.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/StringUtilities.h"

#include <algorithm>

namespace zalt {

namespace {

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

QChar asciiLower(QChar c)
{
    const char16_t unit = c.unicode();
    return QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit);
}

} // namespace

VariableKeys::VariableKeys(QStringView text)
    : m_text(text), m_key(Context::varPrefix.cbegin(), Context::varPrefix.cend()), m_prefix(m_key.size())
{
    // ASCII lowering maps only A–Z and keeps the length, so offsets stay valid.
    if (isAscii(text)) {
        m_lowered.resize(text.size());
        std::transform(text.begin(), text.end(), m_lowered.begin(), asciiLower);
        m_inPlace = true;
        return;
    }
    const QString lowered = text.toString().toLower();
    // In place only when full lowering keeps the length and every unit passes isSimpleCodeUnit.
    m_inPlace = lowered.size() == text.size() && std::all_of(lowered.cbegin(), lowered.cend(), [](QChar c) {
                    return isSimpleCodeUnit(c.unicode());
                });
    if (m_inPlace)
        m_lowered.append(lowered.constData(), lowered.size());
}

QStringView VariableKeys::key(qsizetype from, qsizetype to)
{
    if (m_inPlace) {
        // Cutting m_key back to the prefix reuses its buffer; this is why the returned view is
        // valid only until the next call.
        m_key.resize(m_prefix);
        m_key.append(m_lowered.constData() + from, to - from);
        return QStringView(m_key.constData(), m_key.size());
    }
    m_made = canonicalForm(Context::varPrefix + m_text.sliced(from, to - from).toString().toLower());
    return m_made;
}

} // namespace zalt
