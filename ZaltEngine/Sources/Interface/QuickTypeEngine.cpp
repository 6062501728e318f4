#include "ZaltEngine/QuickTypeEngine.h"

#include "Core/CharacterBoundaries.h"

namespace zalt {

QList<QuickTypeHint> QuickTypeEngine::hintsFor(const Context &context) const
{
    return m_hints.value(context.string.toLower());
}

void QuickTypeEngine::registerHint(const QuickTypeHint &hint)
{
    const QString word = hint.string.toLower();
    QList<QString> keys{QString()};
    CharacterBoundaries boundaries(word);
    for (qsizetype end = 0; end < word.size();) {
        end = boundaries.next(end);
        keys.append(word.left(end));
    }
    for (const QString &key : keys) {
        QList<QuickTypeHint> &list = m_hints[key];
        const auto same = std::find_if(list.begin(), list.end(), [&hint](const QuickTypeHint &entry) {
            return entry.string == hint.string;
        });
        if (same != list.end())
            list.erase(same);
        // Binary search on weight, heaviest first. It stops at the first equal weight it meets,
        // which need not be either end of a run of equal weights: hints of equal weight thus
        // come out in an order that depends on when each was filed.
        qsizetype low = 0;
        qsizetype high = list.size() - 1;
        qsizetype position = -1;
        while (low <= high) {
            const qsizetype middle = (low + high) / 2;
            const qint64 weight = list.at(middle).weight;
            if (weight > hint.weight) {
                low = middle + 1;
            } else if (weight < hint.weight) {
                high = middle - 1;
            } else {
                position = middle;
                break;
            }
        }
        list.insert(position < 0 ? low : position, hint);
    }
}

} // namespace zalt
