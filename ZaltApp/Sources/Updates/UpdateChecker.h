#pragma once

#include "Appcast.h"
#include "UpdateInstaller.h"

#include "Platform/DelegatePointer.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>
#include <memory>
#include <optional>

class QSettings;

namespace platform {
class HttpClient;
}

namespace zaltapp {

class UpdateChecker;
class UserNotificationCenter;

// What the update checker asks and tells its owner. Every call arrives on the main thread.
class UpdateCheckerDelegate {
public:
    virtual ~UpdateCheckerDelegate() = default;

    // The address of the feed to read; a check stops when it is not an http or https address.
    virtual QString feedUrlString(UpdateChecker &checker) = 0;
    // A downloaded, verified update will be installed when the program quits; `installNow`
    // installs it at once and starts the new program once this one has ended.
    virtual void updateWillInstallOnQuit(UpdateChecker &checker, const AppcastItem &item,
                                         std::function<void()> installNow) = 0;
    // Asked before every check; false skips it.
    virtual bool mayCheckForUpdates(UpdateChecker &checker) = 0;
    // The feed offers `item`, newer than the running program (and, for a background check, not
    // the skipped version).
    virtual void didFindValidUpdate(UpdateChecker &checker, const AppcastItem &item) = 0;
    // The package of `item` is about to be downloaded.
    virtual void willDownloadUpdate(UpdateChecker &checker, const AppcastItem &item) = 0;
    // The feed was read; `items` are its usable items.
    virtual void didFinishLoadingAppcast(UpdateChecker &checker, const QList<AppcastItem> &items) = 0;
};

// The update component: reads the update feed, downloads the newest release's package and puts it
// in place of the program file, but only after the package has verified against the maker's public
// key (the setting "updatePublicKey": the 32 bytes of an Ed25519 key in base64). Without a key, or
// when the program does not run from a program file it may replace, or when a package does not
// verify, nothing is installed: the update is announced (a desktop notice, or the answer to a check
// the person asked for) with the way to its download page.
//
// A verified update is installed when the program quits, or at once through the `installNow` handed
// to the delegate. Background checks run when asked and, while automatic checks are on, once a day.
//
// Its stored state lives in the settings under the keys below (the owner removes them at every
// start). Main thread only; the settings and the notification centre are not owned and must
// outlive the checker; the delegate is held weakly (a QObject delegate is forgotten when it is
// destroyed).
class UpdateChecker final : public QObject {
    Q_OBJECT

public:
    static inline const QString skippedVersionKey = QStringLiteral("updaterSkippedVersion");
    static inline const QString lastCheckTimeKey = QStringLiteral("updaterLastCheckTime");
    static inline const QString automaticChecksKey = QStringLiteral("updaterAutomaticChecks");
    static inline const QString automaticallyUpdateKey = QStringLiteral("updaterAutomaticallyUpdate");
    static inline const QString publicKeyKey = QStringLiteral("updatePublicKey");

    static constexpr int checkIntervalMs = 24 * 60 * 60 * 1000;
    static constexpr qint64 maximumFeedBytes = 1024 * 1024;
    static constexpr qint64 maximumPackageBytes = qint64(1024) * 1024 * 1024;

    struct Options {
        // The running program's build version, compared with the feed's versions.
        QString currentVersion;
        // Where the feed and packages are downloaded to (the caches folder).
        QString downloadFolder;
        // The program file updates replace; empty: updates are only announced.
        QString installTarget;
    };

    // What a check the person asked for found, to be shown to them.
    struct Prompt {
        enum class Kind {
            upToDate,
            // The feed could not be read.
            failed,
            // Update checks are turned off: the feed address is no web address (such as "none").
            turnedOff,
            // `item` is verified and ready: install now, skip or later.
            readyToInstall,
            // `item` cannot be installed here: open its download page, skip or later.
            available,
        };
        Kind kind = Kind::upToDate;
        AppcastItem item;
    };
    enum class Choice { install, openDownloadPage, skip, later };

    UpdateChecker(QSettings &store, UserNotificationCenter *notifications, Options options,
                  QObject *parent = nullptr);
    ~UpdateChecker() override;

    UpdateCheckerDelegate *delegate() const { return m_delegate; }
    void setDelegate(UpdateCheckerDelegate *delegate);

    // Stored; switching on starts the daily background checks.
    bool automaticallyChecksForUpdates() const;
    void setAutomaticallyChecksForUpdates(bool on);
    // Stored; whether background checks download (and then install on quit) verified updates.
    bool automaticallyDownloadsUpdates() const;
    void setAutomaticallyDownloadsUpdates(bool on);

    // Reads the feed without asking anything: a newer release that is not the skipped version is
    // downloaded and readied (when automatic downloads are on and it can be verified and installed
    // here) or announced by a notice, once per version and run.
    void checkForUpdatesInBackground();
    // A check the person asked for: its outcome is always shown (`prompt`), the skipped version
    // included; a release that can be installed here is downloaded and verified first.
    void checkForUpdates();
    // Whether `address` can be a feed: an http or https address with a host. Any other value (such
    // as "none") turns the feed off: no check reads it, and nothing is logged about it.
    static bool isFeedAddress(const QString &address);
    // True while a check or download runs.
    bool isChecking() const { return m_checking; }

    // The verified update waiting to be installed, if any.
    std::optional<AppcastItem> readyUpdate() const;
    // Installs the ready update now and starts the new program once this one has ended (then
    // quits). False when there is none or installing failed (the program keeps running).
    bool installReadyUpdate();
    // Whether a package from the feed could be installed here at all: a usable public key is set
    // and the program file can be replaced.
    bool canInstallUpdates() const;

    // How a check the person asked for is shown and answered; a message box unless replaced.
    std::function<Choice(const Prompt &prompt)> prompt;
    // Opens a web address; the desktop's browser unless replaced.
    std::function<void(const QUrl &url)> openUrl;
    // Starts the installed program after this one and quits; replaced by tests.
    std::function<void(const QString &program)> relaunch;

signals:
    // A check ended: its outcome was handled (shown, announced or readied) or it failed.
    void checkFinished();

private:
    struct Ready {
        AppcastItem item;
        QString file;
    };

    void check(bool userInitiated);
    void feedDownloaded(bool userInitiated, const std::optional<QString> &file);
    void packageDownloaded(bool userInitiated, const AppcastItem &item, const std::optional<QString> &file);
    void offer(bool userInitiated, const AppcastItem &item);
    // An update not installed now: asked about when the person asked, announced otherwise; the
    // check ends.
    void announceOrAsk(bool userInitiated, const AppcastItem &item);
    void announce(const AppcastItem &item);
    void ask(const Prompt &prompt);
    void finish();
    void installOnQuit();
    QString publicKey() const;
    Choice defaultPrompt(const Prompt &prompt) const;

    QSettings &m_store;
    UserNotificationCenter *m_notifications;
    Options m_options;
    UpdateInstaller m_installer;
    platform::DelegatePointer<UpdateCheckerDelegate> m_delegate;
    std::unique_ptr<platform::HttpClient> m_http;
    QTimer m_dailyTimer;
    bool m_checking = false;
    std::optional<Ready> m_ready;
    bool m_installed = false;
    QStringList m_announcedVersions;
};

} // namespace zaltapp
