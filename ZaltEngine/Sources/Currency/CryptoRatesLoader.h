#pragma once

#include "Core/Measurer.h"
#include "Currency/CurrencyRatesLoader.h"

#include <mutex>
#include <optional>

namespace zalt {

// Lets an action run at most `max` times.
class CallLimiter {
public:
    explicit CallLimiter(int max) : m_max(max) {}
    // Runs `action` while fewer than `max` calls ran; afterwards does nothing.
    template <typename Action> void call(Action &&action)
    {
        if (m_called >= m_max)
            return;
        ++m_called;
        action();
    }
    int called() const { return m_called; }

private:
    int m_called = 0;
    int m_max;
};

// The crypto-currency feed: a JSON object whose member "rates" is an array of objects, each
// with a text "asset_id_quote" (the code) and a number "rate".
//
// The time from start() to the first parsed file is logged once, as
// "Measure CryptoRatesLoader initial load: <seconds>".
class CryptoRatesLoader final : public RatesFeedLoader {
public:
    using RatesFeedLoader::RatesFeedLoader;

    // Starts timing the first load, then starts the file loader.
    void start(const QUrl &url, Callback callback, double interval);

    // The rates of a crypto feed file; empty (nothing to install) when it is not JSON or its
    // "rates" is not an array. Elements without a text "asset_id_quote" and a numeric "rate"
    // are skipped; a later element replaces an earlier one of the same code. The first three
    // rates stored are logged at debug level ("Rates for <code> = <rate>") when `logRates`.
    static std::optional<CurrencyRates> parse(const QByteArray &data, bool logRates = true);

protected:
    std::optional<CurrencyRates> parseFile(const QByteArray &data) override;
    std::optional<CurrencyRates> readQuietly(const QByteArray &data) const override
    {
        return parse(data, false);
    }

private:
    mutable std::mutex m_measurerMutex;
    std::optional<Measurer> m_measurer;
};

} // namespace zalt
