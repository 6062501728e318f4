#pragma once

#include "Docstash/EntryData.h"

#include <QString>

#include <optional>

namespace docstash {

// Told by a `DocstashPresenter` where entries were placed and from where they were removed. Calls
// arrive synchronously from inside `indexEntry` and `removeEntry`, after the list has changed.
// Row indexes count from 0.
class DocstashPresenterDelegate {
public:
    virtual ~DocstashPresenterDelegate() = default;

    // The entry now stands at `index`. `previousIndex` is where it stood before it was taken out,
    // or empty when it was not listed. Also sent when the entry did not move.
    virtual void entryPlaced(const QString &entryId, const EntryData &entryData, int index,
                             std::optional<int> previousIndex) = 0;
    // The entry that stood at `index` is no longer listed.
    virtual void entryRemoved(const QString &entryId, int index) = 0;
};

} // namespace docstash
