#pragma once

#include "Platform/Date.h"

#include <QString>

namespace docstash {

class Docstash;

// What the store reports to the application: only changes that come from the storage folder, never
// the store's own adding, saving or deleting. Every call passes the store first and arrives on the
// thread that owns the store (the main thread), never from inside `Docstash::start`.
//
// On this platform the storage folder is a local folder that is listed once at start and not
// watched, and it never switches (there is no cloud account whose identity could change). So only
// `initialIndexingCompleted` and `entryAdded` are sent; `containerDidChange`, `entryChanged` and
// `entryDeleted` belong to a tracked cloud folder and are part of the interface for its callers.
class DocstashDelegate {
public:
    virtual ~DocstashDelegate() = default;

    // The storage folder switched; the store has already dropped its presenter and emptied its cache.
    virtual void containerDidChange(Docstash &store) = 0;
    // The first complete listing of the storage folder is done; every document found was reported
    // through `entryAdded` before this call. Sent once per folder.
    virtual void initialIndexingCompleted(Docstash &store) = 0;
    // A known document file changed outside the store and was read again.
    virtual void entryChanged(Docstash &store, const QString &id, platform::Date updateTime,
                              const QString &content) = 0;
    // A document file was seen for the first time and read.
    virtual void entryAdded(Docstash &store, const QString &id, platform::Date updateTime,
                            const QString &content) = 0;
    // A document file disappeared from the folder.
    virtual void entryDeleted(Docstash &store, const QString &id) = 0;
};

} // namespace docstash
