#include "Core/MainThread.h"

#include "Core/EngineLog.h"

#include <QCoreApplication>
#include <QThread>

#include <atomic>

namespace zalt {

void postToMainThread(std::function<void()> work)
{
    QCoreApplication *application = QCoreApplication::instance();
    if (!application) {
        static std::atomic<bool> warned{false};
        if (!warned.exchange(true))
            qCWarning(lcZaltEngine,
                      "No application event loop: results and events for the main thread are dropped");
        return;
    }
    // Every post goes to the same receiver, so the loop runs them in posting order.
    QMetaObject::invokeMethod(application, std::move(work), Qt::QueuedConnection);
}

bool isMainThread()
{
    const QCoreApplication *application = QCoreApplication::instance();
    return application && QThread::currentThread() == application->thread();
}

} // namespace zalt
