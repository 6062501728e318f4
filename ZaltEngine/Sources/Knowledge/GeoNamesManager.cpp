#include "GeoNamesManager.h"

#include "GeoNamesParser.h"
#include "GeoNamesService.h"
#include "MainThread.h"
#include "ZaltEngine/EngineLog.h"

#include <QTimer>

namespace zalt {

GeoNamesManager::GeoNamesManager(std::shared_ptr<GeoNamesService> service) : m_service(std::move(service))
{
}

GeoNamesManager::~GeoNamesManager() = default;

qint64 GeoNamesManager::batchCounter() const
{
    std::lock_guard lock(m_mutex);
    return m_batchCounter;
}

void GeoNamesManager::beginBatch()
{
    std::lock_guard lock(m_mutex);
    ++m_batchCounter;
}

void GeoNamesManager::stop()
{
    std::lock_guard lock(m_mutex);
    m_stopped = true;
}

void GeoNamesManager::resolve(const QString &place, Completion completion)
{
    if (const std::optional<QString> cached = m_cache.get(place)) {
        completion(cached->isEmpty() ? std::nullopt : cached);
        return;
    }
    qint64 batch = 0;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped)
            return;
        if (!m_service->isAvailable()) {
            if (!m_reportedUnavailable) {
                m_reportedUnavailable = true;
                qCWarning(lcZaltEngine, "Place names are not looked up: %s",
                          qUtf8Printable(m_service->unavailableReason()));
            }
            return;
        }
        batch = m_batchCounter;
    }
    // The wait is a timer of the main thread, where the requests run too. The queued work keeps
    // the manager alive until its batch test.
    postToMainThread([self = shared_from_this(), place, batch, completion = std::move(completion)] {
        QTimer::singleShot(kLookupDelay,
                           [self, place, batch, completion] { self->lookup(place, batch, completion); });
    });
}

void GeoNamesManager::lookup(const QString &place, qint64 batch, Completion completion)
{
    std::optional<QString> cached;
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped || m_batchCounter != batch)
            return;
        if (const auto underWay = m_underWay.find(place); underWay != m_underWay.end()) {
            underWay->append(std::move(completion));
            return;
        }
        cached = m_cache.get(place);
        if (!cached)
            m_underWay.insert(place, {completion});
    }
    // Answered by another look-up while this one waited.
    if (cached) {
        completion(cached->isEmpty() ? std::nullopt : cached);
        return;
    }
    // The replies hold the manager weakly: a manager that is gone has nobody to tell.
    const std::weak_ptr<GeoNamesManager> weak = weak_from_this();
    m_service->search(
        place, [weak, place](const std::optional<QString> &lat, const std::optional<QString> &lng) {
            const std::shared_ptr<GeoNamesManager> self = weak.lock();
            if (!self)
                return;
            if (!lat || !lng) {
                self->answer(place, std::nullopt, true);
                return;
            }
            self->m_service->timezone(*lat, *lng, [weak, place](const std::optional<QString> &identifier) {
                if (const std::shared_ptr<GeoNamesManager> self = weak.lock())
                    self->answer(place, identifier, true);
            });
            // Pending: the empty text keeps later lines from starting a second look-up meanwhile.
            self->answer(place, std::nullopt, false);
        });
}

void GeoNamesManager::answer(const QString &place, const std::optional<QString> &identifier, bool final)
{
    std::optional<QString> known = identifier;
    if (known && !GeoNamesParser::timeZone(*known)) {
        qCWarning(lcZaltEngine, "GeoNames gave the unknown time zone \"%s\" for \"%s\"",
                  qUtf8Printable(*known), qUtf8Printable(place));
        known.reset();
    }
    m_cache.set(place, known.value_or(QString()));
    QList<Completion> waiting;
    {
        std::lock_guard lock(m_mutex);
        waiting = final ? m_underWay.take(place) : m_underWay.value(place);
    }
    for (const Completion &completion : waiting)
        completion(known);
}

} // namespace zalt
