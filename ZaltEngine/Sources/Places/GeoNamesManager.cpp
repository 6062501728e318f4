#include "Places/GeoNamesManager.h"

#include "Core/EngineLog.h"
#include "Core/MainThread.h"
#include "Places/GeoNamesService.h"
#include "ZaltEngine/Context.h"
#include "ZaltEngine/Dictionary.h"

#include <QTimer>

namespace zalt {

GeoNamesManager::GeoNamesManager(std::shared_ptr<GeoNamesService> service) : m_service(std::move(service))
{
}

GeoNamesManager::~GeoNamesManager() = default;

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

void GeoNamesManager::setRetryDelays(std::chrono::milliseconds first, std::chrono::milliseconds longest)
{
    std::lock_guard lock(m_mutex);
    m_firstRetryDelay = first;
    m_longestRetryDelay = longest;
}

bool GeoNamesManager::idle() const
{
    std::lock_guard lock(m_mutex);
    if (m_waiting > 0)
        return false;
    for (auto it = m_underWay.cbegin(); it != m_underWay.cend(); ++it) {
        if (!m_retrying.contains(it.key()))
            return false;
    }
    return true;
}

std::optional<QTimeZone> GeoNamesManager::timeZone(const QString &identifier)
{
    if (identifier.trimmed().isEmpty())
        return std::nullopt;
    QTimeZone zone(identifier.toUtf8());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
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
                const QByteArray reason = m_service->unavailableReason().toUtf8();
                if (m_service->isTurnedOff())
                    qCInfo(lcZaltEngine, "Place names are not looked up: %s", reason.constData());
                else
                    qCWarning(lcZaltEngine, "Place names are not looked up: %s", reason.constData());
            }
            return;
        }
        // Tried again by itself after its back-off.
        if (m_retrying.contains(place))
            return;
        batch = m_batchCounter;
        ++m_waiting;
    }
    // The wait is a timer of the main thread, where the requests run too. The queued work keeps
    // the manager alive until its batch test.
    postToMainThread([self = shared_from_this(), place, batch, completion = std::move(completion)] {
        QTimer::singleShot(kLookupDelay,
                           [self, place, batch, completion] { self->lookup(place, batch, completion); });
    });
}

void GeoNamesManager::resolveDependencies(
    const Dictionary &lineDependencies,
    const std::function<void(const QString &key, const QString &identifier)> &found)
{
    for (auto it = lineDependencies.cbegin(); it != lineDependencies.cend(); ++it) {
        const QString &key = it.key();
        if (!key.startsWith(Context::geoNamePrefix))
            continue;
        // The line already saw the place's zone.
        if (const QString *recorded = it.value().string(); recorded && !recorded->isEmpty())
            continue;
        const QString place = key.mid(Context::geoNamePrefix.size());
        // Looked up, being looked up, or without a zone.
        if (m_cache.enabled() && m_cache.hasEntry(place))
            continue;
        resolve(place, [found, key](const std::optional<QString> &identifier) {
            if (identifier)
                found(key, *identifier);
        });
    }
}

void GeoNamesManager::lookup(const QString &place, qint64 batch, Completion completion)
{
    std::optional<QString> cached;
    {
        std::lock_guard lock(m_mutex);
        --m_waiting;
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
    search(place);
}

void GeoNamesManager::search(const QString &place)
{
    // The replies hold the manager weakly: a manager that is gone has nobody to tell.
    const std::weak_ptr<GeoNamesManager> weak = weak_from_this();
    m_service->search(place, [weak, place](const std::optional<QString> &lat,
                                           const std::optional<QString> &lng,
                                           GeoNamesService::Outcome outcome) {
        const std::shared_ptr<GeoNamesManager> self = weak.lock();
        if (!self)
            return;
        if (outcome == GeoNamesService::Outcome::Failed) {
            self->failed(place);
            return;
        }
        if (!lat || !lng) {
            self->answer(place, std::nullopt, true);
            return;
        }
        self->m_service->timezone(
            *lat, *lng,
            [weak, place](const std::optional<QString> &identifier, GeoNamesService::Outcome outcome) {
                const std::shared_ptr<GeoNamesManager> self = weak.lock();
                if (!self)
                    return;
                if (outcome == GeoNamesService::Outcome::Failed)
                    self->failed(place);
                else
                    self->answer(place, identifier, true);
            });
        // Pending: the empty text keeps later lines from starting a second look-up meanwhile.
        self->answer(place, std::nullopt, false);
    });
}

void GeoNamesManager::failed(const QString &place)
{
    // A failure says nothing about the place: forget the pending state, keep those waiting.
    m_cache.remove(place);
    std::chrono::milliseconds delay{};
    {
        std::lock_guard lock(m_mutex);
        if (m_stopped) {
            m_underWay.remove(place);
            return;
        }
        const auto previous = m_backOff.find(place);
        delay =
            previous == m_backOff.end() ? m_firstRetryDelay : std::min(2 * *previous, m_longestRetryDelay);
        m_backOff.insert(place, delay);
        m_retrying.insert(place);
    }
    qCInfo(lcZaltEngine, "Looking up \"%s\" failed; trying again in %lld s", qUtf8Printable(place),
           static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(delay).count()));
    QTimer::singleShot(delay, [weak = weak_from_this(), place] {
        const std::shared_ptr<GeoNamesManager> self = weak.lock();
        if (!self)
            return;
        {
            std::lock_guard lock(self->m_mutex);
            self->m_retrying.remove(place);
            if (self->m_stopped) {
                self->m_underWay.remove(place);
                return;
            }
            if (!self->m_underWay.contains(place))
                self->m_underWay.insert(place, {});
        }
        self->search(place);
    });
}

void GeoNamesManager::answer(const QString &place, const std::optional<QString> &identifier, bool final)
{
    std::optional<QString> known = identifier;
    if (known && !timeZone(*known)) {
        qCWarning(lcZaltEngine, "GeoNames gave the unknown time zone \"%s\" for \"%s\"",
                  qUtf8Printable(*known), qUtf8Printable(place));
        known.reset();
    }
    m_cache.set(place, known.value_or(QString()));
    QList<Completion> waiting;
    {
        std::lock_guard lock(m_mutex);
        waiting = final ? m_underWay.take(place) : m_underWay.value(place);
        if (final)
            m_backOff.remove(place);
    }
    for (const Completion &completion : waiting)
        completion(known);
}

} // namespace zalt
