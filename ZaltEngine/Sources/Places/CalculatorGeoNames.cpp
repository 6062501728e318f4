// The calculator's side of place-name time zones: batches and the writes into the global context.
#include "Calculator.h"
#include "GeoNamesManager.h"
#include "GeoNamesParser.h"

#include <QThreadPool>

namespace zalt {

void Calculator::startGeoNameBatch()
{
    m_geoNamesManager->beginBatch();
}

void Calculator::resolveGeoNames(const Dictionary &lineDependencies)
{
    GeoNamesManager &manager = *m_geoNamesManager;
    const Dictionary &dependencies = lineDependencies;
    for (auto it = dependencies.cbegin(); it != dependencies.cend(); ++it) {
        const QString &key = it.key();
        if (!key.startsWith(GeoNamesParser::keyPrefix))
            continue;
        // The line already saw the place's zone.
        if (const QString *recorded = it.value().string(); recorded && !recorded->isEmpty())
            continue;
        const QString place = key.mid(GeoNamesParser::keyPrefix.size());
        // Looked up, being looked up, or without a zone.
        if (manager.cache().enabled() && manager.cache().hasEntry(place))
            continue;
        // The completion holds the calculator: a look-up under way when the worker is rebuilt
        // still completes into this calculator's global context (which nobody is told about).
        manager.resolve(place,
                        [calculator = shared_from_this(), key](const std::optional<QString> &identifier) {
                            if (identifier)
                                calculator->installGeoName(key, *identifier);
                        });
    }
}

void Calculator::installGeoName(const QString &key, const QString &identifier)
{
    // Answers arrive on the main thread, which must not wait for a calculation: the write takes
    // the engine-wide lock on a thread of the pool.
    QThreadPool::globalInstance()->start([calculator = shared_from_this(), key, identifier] {
        std::lock_guard lock(calculator->m_engineLock);
        Context &global = calculator->context();
        global.syncUpdate([&global, &key, &identifier] { global.setValue(key, identifier); });
    });
}

} // namespace zalt
