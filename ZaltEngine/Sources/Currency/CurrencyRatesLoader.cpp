/*
 * Connects a rates feed to its file loader. The file loader's handler and body check reach this
 * loader only through weak references. Parsing runs on the global thread pool, and a number taken
 * on arrival decides which parsed file is delivered. CurrencyRatesLoader reads the currency feed's
 * JSON.
 */
#include "Currency/CurrencyRatesLoader.h"

#include "Currency/PeriodicFileLoader.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QThreadPool>

namespace zalt {

RatesFeedLoader::RatesFeedLoader(std::shared_ptr<PeriodicFileLoader> fileLoader)
    : m_fileLoader(std::move(fileLoader))
{
}

void RatesFeedLoader::start(const QUrl &url, Callback callback, double interval)
{
    m_fileLoader->start(
        url,
        [weak = weak_from_this(), callback = std::move(callback)](const std::optional<QByteArray> &data) {
            if (const std::shared_ptr<RatesFeedLoader> loader = weak.lock())
                loader->handle(data, callback);
        },
        interval,
        [weak = weak_from_this()](const QByteArray &data) {
            const std::shared_ptr<RatesFeedLoader> loader = weak.lock();
            // Once the loader is gone, every downloaded body is rejected, so the local copy stays
            // as it was.
            return loader && loader->holdsRates(data);
        });
}

bool RatesFeedLoader::holdsRates(const QByteArray &data) const
{
    const std::optional<CurrencyRates> rates = readQuietly(data);
    // A file that is not JSON, or that yields an empty map, does not count as holding rates.
    return rates && !rates->isEmpty();
}

void RatesFeedLoader::stop()
{
    m_fileLoader->stop();
}

void RatesFeedLoader::handle(const std::optional<QByteArray> &data, Callback callback)
{
    if (!data)
        return;
    // Numbered on the main thread in arrival order; a missing copy takes no number.
    const quint64 fileNumber = ++m_filesHandled;
    QThreadPool::globalInstance()->start([self = shared_from_this(), data = *data, callback, fileNumber] {
        const std::optional<CurrencyRates> rates = self->parseFile(data);
        if (!rates || rates->isEmpty())
            return;
        std::lock_guard lock(self->m_deliveryMutex);
        // Example: files 1 and 2 parse at once and file 2 delivers first; file 1 then finds 1 < 2
        // and is dropped. The callback runs with the mutex held, so two deliveries never overlap.
        if (fileNumber < self->m_lastFileDelivered)
            return;
        self->m_lastFileDelivered = fileNumber;
        if (callback)
            callback(*rates);
    });
}

std::optional<CurrencyRates> CurrencyRatesLoader::parse(const QByteArray &data)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError)
        return std::nullopt;
    CurrencyRates rates;
    const QJsonObject entries = document.object().value(QLatin1String("rates")).toObject();
    for (auto it = entries.begin(); it != entries.end(); ++it) {
        if (!it.value().isDouble())
            continue;
        // The value is narrowed to float precision before it is widened, so the installed value
        // carries float rounding.
        const float rate = static_cast<float>(it.value().toDouble());
        rates.insert(it.key(), Decimal::fromDouble(static_cast<double>(rate)));
    }
    return rates;
}

} // namespace zalt
