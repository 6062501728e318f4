// The calculator's side of place-name time zones: batches and the writes into the global context.
#include "Calculator.h"
#include "GeoNamesManager.h"
#include "GeoNamesParser.h"

namespace zalt {

std::shared_ptr<GeoNamesManager> Calculator::geoNamesManager()
{
    std::lock_guard lock(m_geoNamesManagerMutex);
    if (!m_geoNamesManager)
        m_geoNamesManager = std::make_shared<GeoNamesManager>();
    return m_geoNamesManager;
}

void Calculator::setGeoNamesManager(std::shared_ptr<GeoNamesManager> manager)
{
    std::lock_guard lock(m_geoNamesManagerMutex);
    m_geoNamesManager = std::move(manager);
}

void Calculator::stopGeoNames()
{
    std::shared_ptr<GeoNamesManager> manager;
    {
        std::lock_guard lock(m_geoNamesManagerMutex);
        manager = m_geoNamesManager;
    }
    if (manager)
        manager->stop();
}

void Calculator::startGeoNameBatch()
{
    geoNamesManager()->beginBatch();
}

void Calculator::resolveGeoNames(Context &lineContext)
{
    const std::shared_ptr<GeoNamesManager> manager = geoNamesManager();
    const Dictionary &dependencies = lineContext.dependencies();
    for (auto it = dependencies.cbegin(); it != dependencies.cend(); ++it) {
        const QString &key = it.key();
        if (!key.startsWith(GeoNamesParser::keyPrefix))
            continue;
        // The line already saw the place's zone.
        if (const QString *recorded = it.value().string(); recorded && !recorded->isEmpty())
            continue;
        const QString place = key.mid(GeoNamesParser::keyPrefix.size());
        // Looked up, being looked up, or without a zone.
        if (manager->cache().enabled() && manager->cache().hasEntry(place))
            continue;
        // The completion holds the calculator: a look-up under way when the worker is rebuilt
        // still completes into this calculator's global context (which nobody is told about).
        manager->resolve(
            place, [calculator = shared_from_this(), key](const std::optional<QString> &identifier) {
                if (!identifier)
                    return;
                Context &global = calculator->context();
                global.syncUpdate([&global, &key, &identifier] { global.setValue(key, *identifier); });
            });
    }
}

} // namespace zalt
