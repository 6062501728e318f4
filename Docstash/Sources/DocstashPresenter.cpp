#include "Docstash/DocstashPresenter.h"

#include "DocstashLog.h"

#include <algorithm>

namespace docstash {

DocstashPresenter::DocstashPresenter(Filter filter, Ranking ranking)
    : m_filter(std::move(filter)), m_ranking(std::move(ranking))
{
}

std::optional<DocstashPresenter::Row> DocstashPresenter::operator[](int row) const
{
    if (row < 0 || row >= entriesCount())
        return std::nullopt;
    const QString &entryId = m_entriesSorted.at(row);
    const auto found = m_entries.constFind(entryId);
    if (found == m_entries.constEnd())
        return std::nullopt;
    return Row{entryId, *found};
}

void DocstashPresenter::indexAll(const QHash<QString, EntryData> &entries)
{
    QStringList ids = entries.keys();
    std::sort(ids.begin(), ids.end());
    for (const QString &entryId : std::as_const(ids))
        indexEntry(entryId, entries.value(entryId));
}

void DocstashPresenter::indexEntry(const QString &entryId, const EntryData &entryData)
{
    if (passFilterCheck(entryId, entryData)) {
        const int rank = m_ranking ? m_ranking(entryData.content) : 0;
        // Computed while the entry still stands at its old place with its old data.
        const int index = appropriateIndexFor(rank, entryData.updateTime, entryId);
        std::optional<int> previousIndex;
        if (const qsizetype position = m_entriesSorted.indexOf(entryId); position >= 0) {
            previousIndex = static_cast<int>(position);
            m_entriesSorted.removeAt(position);
        }
        m_entriesSorted.insert(index, entryId);
        m_entries.insert(entryId, entryData);
        m_ranks.insert(entryId, rank);
        if (m_delegate)
            m_delegate->entryPlaced(entryId, entryData, index, previousIndex);
        return;
    }
    const qsizetype position = m_entriesSorted.indexOf(entryId);
    if (!m_entries.contains(entryId) || position < 0)
        return;
    m_entriesSorted.removeAt(position);
    m_entries.remove(entryId);
    m_ranks.remove(entryId);
    if (m_delegate)
        m_delegate->entryRemoved(entryId, static_cast<int>(position));
}

void DocstashPresenter::removeEntry(const QString &entryId)
{
    const qsizetype position = m_entriesSorted.indexOf(entryId);
    if (position < 0)
        return;
    m_entries.remove(entryId);
    m_ranks.remove(entryId);
    m_entriesSorted.removeAt(position);
    if (m_delegate)
        m_delegate->entryRemoved(entryId, static_cast<int>(position));
}

bool DocstashPresenter::passFilterCheck(const QString &, const EntryData &entryData) const
{
    return !m_filter || m_filter(entryData.content);
}

int DocstashPresenter::appropriateIndexFor(int rank, const platform::Date &updateTime,
                                           const QString &ignoredEntryId) const
{
    int count = 0;
    for (const QString &listedId : m_entriesSorted) {
        const auto found = m_entries.constFind(listedId);
        if (found == m_entries.constEnd()) {
            qCWarning(lcDocstash).noquote()
                << QStringLiteral("appropriateIndexFor Can't find entry update time for ") + listedId;
            return 0;
        }
        const int listedRank = m_ranks.value(listedId);
        if (listedRank > rank || (listedRank == rank && found->updateTime < updateTime))
            return count;
        // The entry being moved still stands in the list; it must not count against itself.
        if (listedId != ignoredEntryId)
            ++count;
    }
    return count;
}

} // namespace docstash
