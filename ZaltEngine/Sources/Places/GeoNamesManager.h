#pragma once

#include "Core/Cache.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QTimeZone>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zalt {

class Dictionary;
class GeoNamesService;

// Finds the time zones of place names through the GeoNames service, debounced by batches.
//
// A batch is one document run (beginBatch()). A look-up waits half a second and is dropped
// when a newer batch began meanwhile, so that a place typed letter by letter is looked up only
// for the name that stands when the typing pauses. A place moves from unknown (no cache entry)
// to pending (the empty text, while its time-zone request runs) to found (its identifier) or to
// not found (the empty text stays, and the place is not looked up again while it lasts).
//
// Only what the service answered is cached. A look-up that failed (no connection, an HTTP or a
// parsing failure) leaves the place unknown and tries it again by itself after a back-off
// (kFirstRetryDelay, doubling up to kLongestRetryDelay); those waiting for the place are told
// when an answer comes. While a place waits to be tried again, resolve() sends nothing for it.
//
// Threads: beginBatch() and resolve() on the calculating thread; the wait, the requests and
// every completion run on the main thread (the one that owns the QCoreApplication; without one
// nothing is looked up). The batch counter, the stop flag and the look-ups under way are
// guarded by the manager's own lock; the cache is thread-safe. Always owned by a shared_ptr.
class GeoNamesManager final : public std::enable_shared_from_this<GeoNamesManager> {
public:
    // Called on the main thread with a place's time-zone identifier, or with nothing (not found,
    // failed, or still pending); on the calling thread when the answer was already cached.
    using Completion = std::function<void(const std::optional<QString> &identifier)>;

    static constexpr std::chrono::milliseconds kLookupDelay{500};
    static constexpr std::chrono::milliseconds kFirstRetryDelay{30'000};
    static constexpr std::chrono::milliseconds kLongestRetryDelay{30 * 60'000};

    explicit GeoNamesManager(std::shared_ptr<GeoNamesService> service);
    ~GeoNamesManager();
    GeoNamesManager(const GeoNamesManager &) = delete;
    GeoNamesManager &operator=(const GeoNamesManager &) = delete;

    // The zone of an IANA identifier; empty when the platform does not know it. The empty text is
    // no identifier (QTimeZone would read it as UTC).
    static std::optional<QTimeZone> timeZone(const QString &identifier);

    const std::shared_ptr<GeoNamesService> &service() const { return m_service; }
    // Place (as written in the line, trimmed) to identifier, or the empty text for pending and
    // not found. Not persistent.
    Cache<QString, QString> &cache() { return m_cache; }

    // A new batch: look-ups of older batches that are still waiting give up.
    void beginBatch();

    // Answers from the cache at once (an empty cached text answers nothing), or looks the place
    // up in the current batch. Nothing is looked up when the service has no address or account
    // (said once in the engine log) or after stop().
    void resolve(const QString &place, Completion completion);
    // resolve() for each place that a line's dependencies name under "geo_name" + place without
    // its zone (the line did not see one) and that is neither cached nor being looked up; each
    // zone found goes to `found` with its key.
    void resolveDependencies(const Dictionary &lineDependencies,
                             const std::function<void(const QString &key, const QString &identifier)> &found);

    // No look-up that is still waiting proceeds, and none starts. Any thread.
    void stop();

    // The back-off after failed look-ups (for tests and tools that cannot wait half an hour).
    void setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest);
    // No look-up is waiting for its batch test or for a reply; places waiting to be tried again
    // after a failure do not count. Any thread.
    bool idle() const;

private:
    // After the wait, on the main thread: the batch test, then the search and the time zone.
    void lookup(const QString &place, qint64 batch, Completion completion);
    // Sends the search for `place` (main thread); its replies hold the manager weakly.
    void search(const QString &place);
    // Caches the answer and tells those waiting for `place`; `final` ends the look-up.
    void answer(const QString &place, const std::optional<QString> &identifier, bool final);
    // The look-up of `place` failed: nothing is cached; it is tried again after the back-off.
    void failed(const QString &place);

    const std::shared_ptr<GeoNamesService> m_service;
    Cache<QString, QString> m_cache;

    mutable std::mutex m_mutex;
    qint64 m_batchCounter = 0;
    bool m_stopped = false;
    bool m_reportedUnavailable = false;
    // Places whose search was sent and whose look-up has not ended, with the completions waiting
    // for them: a place asked for again meanwhile joins instead of sending a second search.
    QHash<QString, QList<Completion>> m_underWay;
    // Places whose look-up failed, with the back-off before their next try.
    QHash<QString, std::chrono::milliseconds> m_backOff;
    // Places waiting for their next try.
    QSet<QString> m_retrying;
    // Look-ups queued by resolve() that have not reached their batch test yet.
    int m_waiting = 0;
    std::chrono::milliseconds m_firstRetryDelay = kFirstRetryDelay;
    std::chrono::milliseconds m_longestRetryDelay = kLongestRetryDelay;
};

} // namespace zalt
