#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <memory>
#include <optional>

class QSettings;

namespace platform {
class Clock;
class HttpClient;
} // namespace platform

namespace zalt {

// Whether a setting's text turns its address or account off: "none", in any case, with white space
// around it. A setting turned off is no fault: nothing is fetched or looked up, and nothing warns.
bool settingTurnsOff(const QString &value);

// Where a calculator fetches its exchange-rate feeds.
//
// The feeds live on a server whose base address is a setting, not a constant: the settings key
// "currencyRatesUrl" holds the base address of the currency feed and "cryptoRatesUrl" that of
// the crypto-currency feed (scheme, host, optional port and path prefix, such as
// "https://rates.example.org" or "http://127.0.0.1:8080/mirror"); the feed's own path,
// "/rates.json" or "/res/coins.json", is appended. Only "http" and "https" addresses with a
// host are taken. There is no built-in address: without a setting, that feed is not fetched.
struct RatesFeedSettings {
    static inline const QString currencyRatesUrlKey = QStringLiteral("currencyRatesUrl");
    static inline const QString cryptoRatesUrlKey = QStringLiteral("cryptoRatesUrl");
    static inline const QString currencyRatesPath = QStringLiteral("/rates.json");
    static inline const QString cryptoRatesPath = QStringLiteral("/res/coins.json");
    static constexpr double kRefreshInterval = 3600;

    // The address of the currency feed's file; empty: not fetched.
    std::optional<QUrl> currencyRatesUrl;
    // The address of the crypto-currency feed's file; empty: not fetched.
    std::optional<QUrl> cryptoRatesUrl;
    // Seconds between two downloads of a feed.
    double refreshInterval = kRefreshInterval;

    // The two keys of `settings`. A base address that is present but unusable is logged and
    // ignored.
    static RatesFeedSettings fromSettings(const QSettings &settings);

    // `baseAddress` with `path` appended (one "/" between them); empty when the base is not an
    // "http" or "https" address with a host, or carries a query or fragment.
    static std::optional<QUrl> feedUrl(const QString &baseAddress, const QString &path);
};

// Where the place-name web service is and which of its accounts this installation uses.
// Nothing about an account is built in. Either key set to "none" turns the service off.
struct GeoNamesSettings {
    // The service's base address; "/searchJSON" and "/timezoneJSON" go below its path.
    static inline const QString baseUrlKey = QStringLiteral("geoNamesBaseUrl");
    // The service accounts (a list of names); each installation keeps to one of them.
    static inline const QString usernamesKey = QStringLiteral("geoNamesUsernames");
    static inline const QString defaultBaseUrl = QStringLiteral("https://secure.geonames.org");

    QUrl baseUrl = QUrl(defaultBaseUrl);
    QStringList usernames;
    // The settings turned the service off: nothing is looked up, and that is said once as news,
    // not as a fault.
    bool turnedOff = false;

    // The two keys of `settings`; a missing base address gives the default one, missing
    // accounts none. Blank account names are dropped, and so is "none", which is no account.
    static GeoNamesSettings read(const QSettings &settings);
};

// Everything an engine is handed by the program that owns it: the engine reads no settings, no
// global clock and makes no network access of its own. A default-made set is an engine that
// tells the time by the machine's clock and fetches nothing.
struct ZaltEngineOptions {
    // Where "now" and the local time zone come from; null: the machine's clock.
    std::shared_ptr<platform::Clock> clock;
    // Downloads of the rate feeds and the place-name requests. Made, used and destroyed on the
    // main thread. Null: nothing is fetched (copies of the feeds already on disk are still read).
    std::shared_ptr<platform::HttpClient> httpClient;
    // The exchange-rate feeds.
    RatesFeedSettings feeds;
    // The place-name service.
    GeoNamesSettings placeNames;
    // Where the rate feeds' local copies are kept; empty: no copy is kept or read.
    QString cacheFolder;
    // How numbers and dates are read and written; empty: the user's locale (en_US where that is
    // the C or POSIX locale), read when a calculator is built.
    std::optional<QLocale> locale;

    // The feeds and the place-name service of a program's `settings`; the rest stays empty.
    static ZaltEngineOptions fromSettings(const QSettings &settings);
};

} // namespace zalt
