/*
 * Makes the test run's one application object (C locale, fixed names) on first use, and turns the
 * event loop for tests: a fixed five rounds of delivery, or until a condition holds or a deadline
 * passes.
 */
#include "BridgeTestSupport.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QLocale>

namespace bridgetest {

QApplication *application()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        return app;
    // Static because the application keeps referring to argc and argv for as long as it lives.
    static int argc = 1;
    static char name[] = "ZaltBridgeTests";
    static char *argv[] = {name, nullptr};
    QLocale::setDefault(QLocale::c());
    auto *app = new QApplication(argc, argv);
    QCoreApplication::setOrganizationName(QStringLiteral("ZaltTests"));
    QCoreApplication::setApplicationName(QStringLiteral("ZaltBridgeTests"));
    return app;
}

void processEvents()
{
    // A few rounds: events posted while delivering are delivered too.
    for (int round = 0; round < 5; ++round) {
        // processEvents() alone does not run deleteLater() deletions, so they are sent first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents(QEventLoop::AllEvents);
    }
}

bool waitUntil(const std::function<bool()> &done, int timeoutMs)
{
    const QDeadlineTimer deadline(timeoutMs);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        // Sleeps at most 20 ms waiting for events, then checks `done` again.
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

} // namespace bridgetest
