#pragma once

#include "Platform/Date.h"

#include <QFutureWatcher>
#include <QHash>
#include <QList>
#include <QString>
#include <optional>

namespace docstash {

class DocstashFileTracker;

// What the tracker reports to the store. Calls arrive on the tracker's thread (the main thread).
class DocstashFileTrackerDelegate {
public:
    virtual ~DocstashFileTrackerDelegate() = default;
    // The first listing of the folder is complete; sent once, after its last `fileAdded`.
    virtual void initialIndexingCompleted(DocstashFileTracker &tracker) = 0;
    // A document file without a record was found; its record already holds `updateTime`.
    virtual void fileAdded(DocstashFileTracker &tracker, const QString &path, platform::Date updateTime) = 0;
};

// Chooses the storage folder, lists its document files once and keeps the last known update time of
// every tracked file (its record), keyed by the file's absolute path as `filePath` forms it.
//
// Threads: created, called and destroyed on one thread with a Qt event loop. The listing runs on Qt's
// global thread pool and hands its result back through that event loop; a tracker destroyed before
// then simply never reports.
class DocstashFileTracker final {
public:
    // `folder` is the storage folder to use; empty means `homeUrl()`.
    explicit DocstashFileTracker(QString folder);

    DocstashFileTracker(const DocstashFileTracker &) = delete;
    DocstashFileTracker &operator=(const DocstashFileTracker &) = delete;

    // Not owned; must outlive the tracker or be cleared first.
    void setDelegate(DocstashFileTrackerDelegate *delegate) { m_delegate = delegate; }
    QString fileExtension() const { return m_fileExtension; }
    void setFileExtension(const QString &extension) { m_fileExtension = extension; }

    // Sets the folder, creates it when missing and starts the listing. Only the first call acts.
    void start(bool localOnly);
    bool initialIndexingCompleted() const { return m_initialIndexingCompleted; }
    // The folder in use, absolute and clean; empty before `start` or when there is no folder.
    std::optional<QString> containerUrl() const { return m_containerUrl; }
    // The path under which a file directly in the folder is recorded; empty without a folder.
    std::optional<QString> filePath(const QString &fileName) const;

    std::optional<platform::Date> getUpdateTime(const QString &path) const;
    void set(const platform::Date &updateTime, const QString &path);
    void remove(const QString &path);

    struct ListedFile {
        QString path;
        platform::Date modified;
    };

private:
    void setUpLocalStorage();
    void listingFinished();

    DocstashFileTrackerDelegate *m_delegate = nullptr;
    bool m_started = false;
    bool m_initialIndexingCompleted = false;
    QString m_requestedFolder;
    std::optional<QString> m_containerUrl;
    QString m_fileExtension = QStringLiteral("txt");
    QHash<QString, platform::Date> m_updateData;
    QFutureWatcher<QList<ListedFile>> m_listing;
};

} // namespace docstash
