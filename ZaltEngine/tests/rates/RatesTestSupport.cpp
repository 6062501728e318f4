/*
 * Builds the bytes of the two exchange-rate feed files the rate tests use. Each code is put in
 * quotes, while each rate is spliced in unquoted exactly as given, so the caller decides how it
 * reads as JSON.
 */
#include "RatesTestSupport.h"

namespace ratestest {

QByteArray currencyFeed(const QList<std::pair<QString, QString>> &rates)
{
    QStringList entries;
    for (const auto &[code, rate] : rates)
        entries.append(QStringLiteral("\"%1\": %2").arg(code, rate));
    // With no pairs the rates object is empty: {"base": "USD", "rates": {}}.
    return QStringLiteral("{\"base\": \"USD\", \"rates\": {%1}}")
        .arg(entries.join(QStringLiteral(", ")))
        .toUtf8();
}

QByteArray cryptoFeed(const QList<std::pair<QString, QString>> &rates)
{
    QStringList entries;
    for (const auto &[code, rate] : rates)
        entries.append(
            QStringLiteral("{\"asset_id_base\": \"USD\", \"asset_id_quote\": \"%1\", \"rate\": %2}")
                .arg(code, rate));
    return QStringLiteral("{\"rates\": [%1]}").arg(entries.join(QStringLiteral(", "))).toUtf8();
}

} // namespace ratestest
