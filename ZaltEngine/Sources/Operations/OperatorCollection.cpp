#include "OperatorCollection.h"

namespace zalt {

OperatorCollection::OperatorCollection(StringRangeDetector &stringRangeDetector)
    : m_phraseDetector(stringRangeDetector)
{
}

void OperatorCollection::add(std::shared_ptr<const Operator> op)
{
    m_operators.append(op);
    m_operatorById.insert(op->id(), op);
    for (const QString &phrase : op->phrases())
        m_phraseDetector.add(phrase, op->id(), true);
}

std::optional<qint64> OperatorCollection::priority(const QString &id) const
{
    const auto found = m_operatorById.constFind(id);
    if (found == m_operatorById.cend())
        return std::nullopt;
    return found.value()->priority();
}

} // namespace zalt
