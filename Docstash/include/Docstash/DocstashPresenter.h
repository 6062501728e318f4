#pragma once

#include "Docstash/DocstashPresenterDelegate.h"
#include "Docstash/EntryData.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace docstash {

// The ordered, optionally filtered list of entries behind the document list: the entries whose
// content passes the filter, by rank (the smallest first; every entry has rank 0 without a ranking),
// and within one rank newest update time first; entries with equal rank and update time stand in the
// order they were placed, the one placed last after the others. It reads no files: the store feeds
// it while it is installed as the store's presenter.
//
// Thread: the thread that owns the store (the main thread) only.
class DocstashPresenter final {
public:
    // Which entries are listed, given an entry's content (never its id or time). Called
    // synchronously, once for every `indexEntry`. An empty filter lists every entry.
    using Filter = std::function<bool(const QString &content)>;
    // Where a listed entry stands among the others, given its content: a smaller rank stands before
    // a larger one (a search puts its best matches first). Called synchronously, once for every
    // `indexEntry` of an entry that passes the filter.
    using Ranking = std::function<int(const QString &content)>;

    struct Row {
        QString entryId;
        EntryData entryData;
    };

    explicit DocstashPresenter(Filter filter = {}, Ranking ranking = {});

    DocstashPresenter(const DocstashPresenter &) = delete;
    DocstashPresenter &operator=(const DocstashPresenter &) = delete;

    // Not owned. The delegate must outlive the presenter or be cleared (nullptr) before it goes away.
    DocstashPresenterDelegate *delegate() const { return m_delegate; }
    void setDelegate(DocstashPresenterDelegate *delegate) { m_delegate = delegate; }

    int entriesCount() const { return static_cast<int>(m_entriesSorted.size()); }
    // The entry in `row` (0 is the newest); empty for a row outside 0 ..< entriesCount().
    std::optional<Row> operator[](int row) const;

    // `indexEntry` for every pair, in ascending id order (so that entries with equal times are placed
    // the same way on every run); nothing is cleared first.
    void indexAll(const QHash<QString, EntryData> &entries);
    // Places, moves or drops the entry: listed at its place by rank and time when its content passes
    // the filter, dropped (with `entryRemoved`) when it was listed and no longer passes.
    void indexEntry(const QString &entryId, const EntryData &entryData);
    // Drops a listed entry (with `entryRemoved`); an entry that is not listed is ignored.
    void removeEntry(const QString &entryId);

private:
    bool passFilterCheck(const QString &entryId, const EntryData &entryData) const;
    // The number of listed entries other than `ignoredEntryId` that stand before an entry of `rank`
    // and `updateTime`: those of a smaller rank, and those of the same rank not earlier than it.
    int appropriateIndexFor(int rank, const platform::Date &updateTime, const QString &ignoredEntryId) const;

    DocstashPresenterDelegate *m_delegate = nullptr;
    QStringList m_entriesSorted;
    QHash<QString, EntryData> m_entries;
    // The rank of every listed entry.
    QHash<QString, int> m_ranks;
    Filter m_filter;
    Ranking m_ranking;
};

} // namespace docstash
