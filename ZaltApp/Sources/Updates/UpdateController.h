#pragma once

#include "UpdateChecker.h"

#include "Platform/DelegatePointer.h"

#include <QString>

#include <functional>

class QSettings;

namespace zaltapp {

// Told that a downloaded update is ready. Main thread.
class UpdateControllerDelegate {
public:
    virtual ~UpdateControllerDelegate() = default;
    virtual void newUpdateReadyToBeInstalled() = 0;
};

// The update checker's delegate on the application's side: it chooses the feed (the developer feed
// while the developer-mode setting is true) and keeps the way to install a ready update at once,
// so that the application can install it silently when the person has left it alone.
//
// The settings are not owned and must outlive it; the delegate is held weakly (a QObject
// delegate is forgotten when it is destroyed). Main thread only.
class UpdateController final : public UpdateCheckerDelegate {
public:
    explicit UpdateController(QSettings &store);

    UpdateControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(UpdateControllerDelegate *delegate);

    QString mainAppcastUrlString;
    QString devAppcastUrlString;
    // The settings key that switches to the developer feed; empty: always the main feed.
    QString devAppcastSettingsKey;
    // The build version of the update that is ready; empty before one is.
    QString updateVersionString;
    // Installs the ready update at once; empty while none is ready.
    std::function<void()> invocation;

    // Runs `invocation`, when one is stored.
    void installUpdate();
    // True exactly when an invocation is stored.
    bool hasUpdate() const { return static_cast<bool>(invocation); }

    // UpdateCheckerDelegate
    QString feedUrlString(UpdateChecker &checker) override;
    void updateWillInstallOnQuit(UpdateChecker &checker, const AppcastItem &item,
                                 std::function<void()> installNow) override;
    bool mayCheckForUpdates(UpdateChecker &checker) override;
    void didFindValidUpdate(UpdateChecker &checker, const AppcastItem &item) override;
    void willDownloadUpdate(UpdateChecker &checker, const AppcastItem &item) override;
    void didFinishLoadingAppcast(UpdateChecker &checker, const QList<AppcastItem> &items) override;

private:
    QSettings &m_store;
    platform::DelegatePointer<UpdateControllerDelegate> m_delegate;
};

} // namespace zaltapp
