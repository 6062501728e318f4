#pragma once

#include <QString>
#include <QUrl>
#include <optional>

class QSettings;

namespace zalt {

// Where a calculator fetches its exchange-rate feeds and keeps their local copies.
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
    // Where the local copies live; empty: the user's caches folder.
    std::optional<QString> cacheFolder;
    // Seconds between two downloads of a feed.
    double refreshInterval = kRefreshInterval;

    // From the application's settings (QSettings with the application's organisation and
    // name). A base address that is present but unusable is logged and ignored.
    static RatesFeedSettings fromSettings();
    static RatesFeedSettings fromSettings(const QSettings &settings);

    // `baseAddress` with `path` appended (one "/" between them); empty when the base is not an
    // "http" or "https" address with a host, or carries a query or fragment.
    static std::optional<QUrl> feedUrl(const QString &baseAddress, const QString &path);
};

} // namespace zalt
