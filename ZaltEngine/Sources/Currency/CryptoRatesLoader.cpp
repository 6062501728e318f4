/*
 * Reads the crypto feed and times its first successful load: start arms a Measurer under
 * m_measurerMutex, the first file that parses finishes and drops it, and later files find none.
 * readQuietly parses with logging off.
 */
#include "Currency/CryptoRatesLoader.h"

#include "Core/EngineLog.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace zalt {

void CryptoRatesLoader::start(const QUrl &url, Callback callback, double interval)
{
    {
        std::lock_guard lock(m_measurerMutex);
        // emplace replaces any earlier measurer, so a new start times its own first load.
        m_measurer.emplace(QStringLiteral("CryptoRatesLoader initial load"));
    }
    RatesFeedLoader::start(url, std::move(callback), interval);
}

std::optional<CurrencyRates> CryptoRatesLoader::parseFile(const QByteArray &data)
{
    std::optional<CurrencyRates> rates = parse(data);
    // A file that does not parse leaves the measurer running for the next one.
    if (rates) {
        std::lock_guard lock(m_measurerMutex);
        if (m_measurer) {
            m_measurer->finish();
            m_measurer.reset();
        }
    }
    return rates;
}

std::optional<CurrencyRates> CryptoRatesLoader::parse(const QByteArray &data, bool logRates)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    const QJsonValue entries = document.object().value(QLatin1String("rates"));
    if (!entries.isArray())
        return std::nullopt;
    CurrencyRates rates;
    // A new limiter for each call, so each file logs up to three rates.
    CallLimiter limiter(3);
    for (const QJsonValue &entry : entries.toArray()) {
        const QJsonValue code = entry.toObject().value(QLatin1String("asset_id_quote"));
        const QJsonValue rate = entry.toObject().value(QLatin1String("rate"));
        // An entry that is not an object yields undefined members here and is skipped.
        if (!code.isString() || !rate.isDouble())
            continue;
        const double value = rate.toDouble();
        rates.insert(code.toString(), Decimal::fromDouble(value));
        if (logRates)
            limiter.call(
                [&] { qCDebug(lcZaltEngine, "Rates for %s = %f", qUtf8Printable(code.toString()), value); });
    }
    return rates;
}

} // namespace zalt
