#pragma once

#include "Currency/CurrencyRatesContainer.h"

#include <QByteArray>
#include <QUrl>

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace zalt {

class PeriodicFileLoader;

// Turns the files of one rates feed into installable rates, in the order the files arrive.
//
// Each file handed over by the file loader is parsed on the global thread pool and its rates
// are given to the callback there. When two files are parsed at once, the rates of the later
// file win: an earlier file finishing afterwards is dropped. Files that give no rates (none
// could be read, not JSON, no rate in them) reach nobody, and a downloaded body without a rate
// never replaces the local copy.
//
// Always owned by a shared_ptr (the file loader's handler holds it weakly).
class RatesFeedLoader : public std::enable_shared_from_this<RatesFeedLoader> {
public:
    // Pool thread.
    using Callback = std::function<void(const CurrencyRates &rates)>;

    explicit RatesFeedLoader(std::shared_ptr<PeriodicFileLoader> fileLoader);
    virtual ~RatesFeedLoader() = default;

    const std::shared_ptr<PeriodicFileLoader> &fileLoader() const { return m_fileLoader; }

    // Starts the file loader on `url` with this loader's handler.
    void start(const QUrl &url, Callback callback, double interval);
    // Stops the file loader for good.
    void stop();

    // The file loader's handler (main thread): parses on the pool, then calls back there.
    void handle(const std::optional<QByteArray> &data, Callback callback);

    // Whether `data` holds at least one rate: only then may a download replace the copy. Any
    // thread.
    bool holdsRates(const QByteArray &data) const;

protected:
    // The rates in `data`; empty when there is nothing to install.
    virtual std::optional<CurrencyRates> parseFile(const QByteArray &data) = 0;
    // As parseFile(), without logging or timing anything.
    virtual std::optional<CurrencyRates> readQuietly(const QByteArray &data) const = 0;

private:
    std::shared_ptr<PeriodicFileLoader> m_fileLoader;
    std::mutex m_deliveryMutex;
    quint64 m_filesHandled = 0;      // main thread
    quint64 m_lastFileDelivered = 0; // guarded by m_deliveryMutex
};

// The currency feed: a JSON object whose member "rates" maps codes to numbers.
class CurrencyRatesLoader final : public RatesFeedLoader {
public:
    using RatesFeedLoader::RatesFeedLoader;

    // The rates of a currency feed file:
    // - not JSON: empty (nothing to install);
    // - otherwise every member of the object "rates" whose value is a number, read as a 32-bit
    //   float widened to a double (as the feed's rates were always read), under its code as
    //   written; other members are skipped. No "rates" object gives an empty map, which is
    //   installed like any other.
    static std::optional<CurrencyRates> parse(const QByteArray &data);

protected:
    std::optional<CurrencyRates> parseFile(const QByteArray &data) override { return parse(data); }
    std::optional<CurrencyRates> readQuietly(const QByteArray &data) const override { return parse(data); }
};

} // namespace zalt
