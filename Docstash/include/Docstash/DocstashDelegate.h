#pragma once

#include "Platform/Date.h"

#include <QString>

namespace docstash {

class Docstash;

// What the store reports to the application: only changes that come from the storage folder (other
// programs, or another computer through a sync tool), never the store's own adding, saving or
// deleting. Every call passes the store first and arrives on the thread that owns the store (the
// main thread), never from inside `Docstash::start`.
class DocstashDelegate {
public:
    virtual ~DocstashDelegate() = default;

    // The storage folder switched; the store has already dropped its presenter and emptied its cache.
    // The new folder's documents follow as `entryAdded`, then `initialIndexingCompleted`.
    virtual void containerDidChange(Docstash &store) = 0;
    // The first complete listing of the storage folder is done; every document found was reported
    // through `entryAdded` before this call. Sent once per folder.
    virtual void initialIndexingCompleted(Docstash &store) = 0;
    // A known document file now holds another text, written by another program, and was read again:
    // the store holds `content` now. `previousContent` is the text it held until then (the text of
    // its last save or read), against which a text being edited can tell whether it has edits of its
    // own. A file touched without a change of text is not reported.
    virtual void entryChanged(Docstash &store, const QString &id, platform::Date updateTime,
                              const QString &content, const QString &previousContent) = 0;
    // A document file was seen for the first time and read.
    virtual void entryAdded(Docstash &store, const QString &id, platform::Date updateTime,
                            const QString &content) = 0;
    // A document file was removed by another program; the store has forgotten the entry.
    virtual void entryDeleted(Docstash &store, const QString &id) = 0;
    // The document file at `path` holds no text the store can read (`reason` says why in a few
    // words: "not UTF-8 text"). The store leaves it as it is and never writes it; when it held a
    // text for the entry, it has forgotten the entry (a text of it still waiting to be saved went
    // into a new entry). Told again at each change of the file; once the file holds text again it
    // is reported as added, once it is gone as deleted.
    virtual void entryUnreadable(Docstash &store, const QString &id, const QString &path,
                                 const QString &reason) = 0;
};

} // namespace docstash
