/*
 * Keeps the registered operators under their identifiers, keeps the priorities of one-character
 * ASCII identifiers in a table, and hands each operator's phrases to the phrase detector.
 */
#include "Operations/OperatorCollection.h"

namespace zalt {

OperatorCollection::OperatorCollection(StringRangeDetector &stringRangeDetector)
    : m_phraseDetector(stringRangeDetector)
{
}

void OperatorCollection::add(std::shared_ptr<const Operator> op)
{
    m_operators.append(op);
    m_operatorById.insert(op->id(), op);
    // Overwritten on a repeated identifier, as the hash insert is, so both look-ups answer for the
    // last addition.
    if (op->id().size() == 1 && static_cast<size_t>(op->id().front().unicode()) < m_asciiPriority.size())
        m_asciiPriority[op->id().front().unicode()] = op->priority();
    for (const QString &phrase : op->phrases())
        m_phraseDetector.add(phrase, op->id(), true);
}

std::optional<qint64> OperatorCollection::priority(const QString &id) const
{
    // An ASCII identifier never reaches the hash: an unset slot is an empty optional, the same
    // answer as a missing entry.
    if (id.size() == 1 && static_cast<size_t>(id.front().unicode()) < m_asciiPriority.size())
        return m_asciiPriority[id.front().unicode()];
    const auto found = m_operatorById.constFind(id);
    if (found == m_operatorById.cend())
        return std::nullopt;
    return found.value()->priority();
}

} // namespace zalt
