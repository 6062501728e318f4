#pragma once

#include "ZaltEngine/ZaltEngine.h"

#include <QEventLoop>
#include <QTimer>

namespace zalttest {

// An engine delegate that tells when a worker and its calculator are built, and waits for it.
// The engine holds its delegate weakly: keep the watcher in a shared_ptr while the build runs.
// Main thread only, as the engine's reports are.
class BuildWatcher final : public zalt::ZaltEngineDelegate {
public:
    void zaltEngineGlobalContextUpdated(const zalt::ContextPtr &) override {}
    void zaltEngineLog(const QString &) override {}
    void zaltEngineWorkerBuildCompleted() override
    {
        m_built = true;
        if (m_loop)
            m_loop->quit();
    }
    void zaltEngineUpdated() override {}

    // Whether a build has completed.
    bool built() const { return m_built; }

    // Runs the event loop until a build has completed or `timeoutMs` have passed; whether one has.
    bool waitForBuild(int timeoutMs = 60000)
    {
        if (m_built)
            return true;
        QEventLoop loop;
        QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
        m_loop = &loop;
        loop.exec();
        m_loop = nullptr;
        return m_built;
    }

private:
    bool m_built = false;
    QEventLoop *m_loop = nullptr;
};

} // namespace zalttest
