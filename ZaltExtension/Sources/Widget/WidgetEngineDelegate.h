#pragma once

#include "ZaltEngine/ZaltEngine.h"

namespace zaltbridge {
class ZaltViewController;
}

namespace zaltextension {

// What the widget does with its engine's reports, through its calculator view controller: it
// calculates again when global data that the shown result depends on changed, and whenever the
// engine says it can calculate more; after a worker build it only switches the engine's extra
// functionality on (a calculation asked for during the build is run by the engine itself).
// Script log output is shown nowhere.
//
// The engine holds this weakly; `controller` is not owned and must outlive it. Main thread.
class WidgetEngineDelegate final : public zalt::ZaltEngineDelegate {
public:
    explicit WidgetEngineDelegate(zaltbridge::ZaltViewController &controller) : m_controller(controller) {}

    void zaltEngineGlobalContextUpdated(const zalt::ContextPtr &context) override;
    void zaltEngineLog(const QString &message) override;
    void zaltEngineWorkerBuildCompleted() override;
    void zaltEngineUpdated() override;

private:
    zaltbridge::ZaltViewController &m_controller;
};

} // namespace zaltextension
