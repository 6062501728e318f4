/*
 * Reads the two rates feed addresses from settings and turns each base address into a full feed
 * address. A setting that is empty, says none, or is not a usable http or https address gives no
 * feed.
 */
#include "Core/EngineLog.h"
#include "ZaltEngine/ZaltEngineOptions.h"

#include <QSettings>

namespace zalt {

namespace {

std::optional<QUrl> configuredFeed(const QSettings &settings, const QString &key, const QString &path)
{
    const QString base = settings.value(key).toString().trimmed();
    // "none" turns a feed off as plainly as no address does: nothing to warn about.
    if (base.isEmpty() || settingTurnsOff(base))
        return std::nullopt;
    std::optional<QUrl> url = RatesFeedSettings::feedUrl(base, path);
    if (!url)
        qCWarning(lcZaltEngine, "The setting %s is no http or https address: that feed is not fetched",
                  qUtf8Printable(key));
    return url;
}

} // namespace

bool settingTurnsOff(const QString &value)
{
    // Case and surrounding blanks are ignored, so " None " also turns a feed off.
    return value.trimmed().compare(u"none", Qt::CaseInsensitive) == 0;
}

RatesFeedSettings RatesFeedSettings::fromSettings(const QSettings &settings)
{
    RatesFeedSettings feeds;
    feeds.currencyRatesUrl = configuredFeed(settings, currencyRatesUrlKey, currencyRatesPath);
    feeds.cryptoRatesUrl = configuredFeed(settings, cryptoRatesUrlKey, cryptoRatesPath);
    return feeds;
}

ZaltEngineOptions ZaltEngineOptions::fromSettings(const QSettings &settings)
{
    ZaltEngineOptions options;
    options.feeds = RatesFeedSettings::fromSettings(settings);
    options.placeNames = GeoNamesSettings::read(settings);
    return options;
}

std::optional<QUrl> RatesFeedSettings::feedUrl(const QString &baseAddress, const QString &path)
{
    QUrl base(baseAddress.trimmed(), QUrl::StrictMode);
    const QString scheme = base.scheme().toLower();
    // A query or fragment is refused because the feed path is appended to the address's path.
    if (!base.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")) ||
        base.host().isEmpty() || base.hasQuery() || base.hasFragment())
        return std::nullopt;
    QString basePath = base.path();
    // Example: a base path "/api//" is cut to "/api" before the feed path is appended after it.
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    base.setPath(basePath + path);
    return base;
}

} // namespace zalt
