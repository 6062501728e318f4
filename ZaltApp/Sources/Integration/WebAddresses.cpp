/*
 * Reads the configurable web addresses from settings and turns their texts into URLs. Any text
 * that is no http or https address with a host gives an empty URL.
 */
#include "WebAddresses.h"

#include <QSettings>

namespace zaltapp {

WebAddresses WebAddresses::fromSettings(const QSettings &store)
{
    WebAddresses addresses;
    auto read = [&store](const QString &key, QString &field) {
        // A blank or whitespace-only setting keeps the default. Any other text, such as "none",
        // replaces it and is judged only when a URL is built.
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

bool WebAddresses::isWebAddress(const QUrl &url)
{
    return url.isValid() && (url.scheme() == u"https" || url.scheme() == u"http") && !url.host().isEmpty();
}

QUrl WebAddresses::webAddress(const QString &text)
{
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    return isWebAddress(url) ? url : QUrl();
}

QUrl WebAddresses::versionPage(const QString &shortVersion) const
{
    return webAddress(versionPagePrefix + shortVersion.trimmed());
}

QUrl WebAddresses::documentationPage() const
{
    return webAddress(documentation);
}

QUrl WebAddresses::launcherDocumentation() const
{
    QUrl url = documentationPage();
    // An empty URL is left alone, since a fragment would make it non-empty.
    if (!url.isEmpty())
        url.setFragment(QStringLiteral("alfred"));
    return url;
}

bool WebAddresses::hasFeedbackMailbox() const
{
    const qsizetype at = feedbackMailbox.indexOf(u'@');
    // The first "@" must be neither the first nor the last character: "a@b" passes (1 < 2), while
    // "none" (-1) and "@b" (0) do not.
    return at > 0 && at < feedbackMailbox.size() - 1;
}

} // namespace zaltapp
