#include "WidgetEngineDelegate.h"

#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/Context.h"

namespace zaltextension {

void WidgetEngineDelegate::zaltEngineGlobalContextUpdated(const zalt::ContextPtr &context)
{
    // Rates, the clock and place names change often; only a change the shown result read is worth
    // a calculation of the whole text.
    if (context && context->hasUpdatesFor(m_controller.dependencies()))
        m_controller.recalculate();
}

void WidgetEngineDelegate::zaltEngineLog(const QString &)
{
}

void WidgetEngineDelegate::zaltEngineWorkerBuildCompleted()
{
    if (const std::shared_ptr<zalt::ZaltEngine> &engine = m_controller.zaltEngine())
        engine->activateExtraFunctionality();
}

void WidgetEngineDelegate::zaltEngineUpdated()
{
    m_controller.recalculate();
}

} // namespace zaltextension
