#pragma once

#include <QString>
#include <QUrl>

class QSettings;

namespace zaltapp {

// The maker's web and mail addresses the program opens or reads. Each is a setting, so a packager
// or a tester can point the program elsewhere; a key that is not set gives the default below. A
// value that is no web address (no mailbox, for the feedback mail), such as "none", turns that
// address off: nothing reads or opens it, and that is no failure to log.
struct WebAddresses {
    // The maker's site, the host of every default address.
    static inline const QString makerSite = QStringLiteral("zalt.app");

    static inline const QString updateFeedKey = QStringLiteral("updateFeedUrl");
    static inline const QString devUpdateFeedKey = QStringLiteral("devUpdateFeedUrl");
    static inline const QString versionPageKey = QStringLiteral("versionPageUrl");
    static inline const QString noticeFeedKey = QStringLiteral("noticeFeedUrl");
    static inline const QString documentationKey = QStringLiteral("documentationUrl");
    static inline const QString extensionsDocumentationKey = QStringLiteral("extensionsDocumentationUrl");
    static inline const QString feedbackMailboxKey = QStringLiteral("feedbackMailbox");

    // The update feed, and the one read in the updater's developer mode.
    QString updateFeed = QStringLiteral("https://zalt.app/res/updates.xml");
    QString devUpdateFeed = QStringLiteral("https://zalt.app/res/dev-updates.xml");
    // The page about a version: this text followed by the short version.
    QString versionPagePrefix = QStringLiteral("https://zalt.app/update-");
    QString noticeFeed = QStringLiteral("https://zalt.app/static/app/beta-notification.json");
    QString documentation = QStringLiteral("https://zalt.app/docs/");
    QString extensionsDocumentation = QStringLiteral("https://zalt.app/extensions");
    // The feedback mail's recipient.
    QString feedbackMailbox = QStringLiteral("feedback@zalt.app");

    // The defaults, each replaced by its setting when the settings hold a non-empty text for it.
    static WebAddresses fromSettings(const QSettings &store);

    // Whether `url` is an address the program reads or opens: http or https, with a host.
    static bool isWebAddress(const QUrl &url);
    // `text` (trimmed) as a web address; empty when it is none.
    static QUrl webAddress(const QString &text);

    // The page of `shortVersion` (trimmed); empty when the text does not make a web address.
    QUrl versionPage(const QString &shortVersion) const;
    // The documentation, and its section on the launcher integration; empty when turned off.
    QUrl documentationPage() const;
    QUrl launcherDocumentation() const;
    // Whether the feedback mail has a mailbox to go to.
    bool hasFeedbackMailbox() const;
};

} // namespace zaltapp
