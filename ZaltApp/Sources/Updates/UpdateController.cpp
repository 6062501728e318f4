/*
 * Serves as the update checker's delegate: it chooses between a development and a main feed
 * address from a setting, and keeps the installNow handler of a readied update so installUpdate
 * can run it later. It permits every check, and its other delegate calls do nothing.
 */
#include "UpdateController.h"

#include "AppLog.h"

#include <QSettings>

namespace zaltapp {

UpdateController::UpdateController(QSettings &store) : m_store(store)
{
}

void UpdateController::installUpdate()
{
    // Does nothing until an update has been readied and its handler stored.
    if (invocation)
        invocation();
}

QString UpdateController::feedUrlString(UpdateChecker &)
{
    // The development feed is used only when its settings key is non-empty and the stored value is
    // true; otherwise the main feed.
    if (!devAppcastSettingsKey.isEmpty() && m_store.value(devAppcastSettingsKey, false).toBool())
        return devAppcastUrlString;
    return mainAppcastUrlString;
}

void UpdateController::updateWillInstallOnQuit(UpdateChecker &, const AppcastItem &item,
                                               std::function<void()> installNow)
{
    // A later readied update replaces both the handler and the version.
    invocation = std::move(installNow);
    updateVersionString = item.version;
    if (m_delegate)
        m_delegate->newUpdateReadyToBeInstalled();
}

bool UpdateController::mayCheckForUpdates(UpdateChecker &)
{
    // Every check is allowed.
    return true;
}

void UpdateController::didFindValidUpdate(UpdateChecker &, const AppcastItem &)
{
}

void UpdateController::willDownloadUpdate(UpdateChecker &, const AppcastItem &)
{
}

void UpdateController::didFinishLoadingAppcast(UpdateChecker &, const QList<AppcastItem> &)
{
}

void UpdateController::setDelegate(UpdateControllerDelegate *delegate)
{
    m_delegate = delegate;
}

} // namespace zaltapp
