#include "WebAddresses.h"

#include <QSettings>

namespace zaltapp {

WebAddresses WebAddresses::fromSettings(const QSettings &store)
{
    WebAddresses addresses;
    auto read = [&store](const QString &key, QString &field) {
        const QString value = store.value(key).toString().trimmed();
        if (!value.isEmpty())
            field = value;
    };
    read(updateFeedKey, addresses.updateFeed);
    read(devUpdateFeedKey, addresses.devUpdateFeed);
    read(versionPageKey, addresses.versionPagePrefix);
    read(noticeFeedKey, addresses.noticeFeed);
    read(documentationKey, addresses.documentation);
    read(extensionsDocumentationKey, addresses.extensionsDocumentation);
    read(feedbackMailboxKey, addresses.feedbackMailbox);
    return addresses;
}

QUrl WebAddresses::versionPage(const QString &shortVersion) const
{
    const QUrl url(versionPagePrefix + shortVersion.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return {};
    return url;
}

QUrl WebAddresses::launcherDocumentation() const
{
    QUrl url(documentation);
    url.setFragment(QStringLiteral("alfred"));
    return url;
}

} // namespace zaltapp
