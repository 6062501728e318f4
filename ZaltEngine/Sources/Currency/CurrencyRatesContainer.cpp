/*
 * Keeps one installed set of exchange rates as an immutable value that a context can hold,
 * compares two such sets code by code, and lays a new feed's rates over an installed set. make()
 * wraps a container for storing, and merged() reads whatever was installed back out of such a
 * wrapper.
 */
#include "Currency/CurrencyRatesContainer.h"

namespace zalt {

std::optional<Decimal> CurrencyRatesContainer::rate(const QString &code) const
{
    // The lookup is exact on the code as written, so "eur" does not find "EUR".
    const auto found = m_rates.constFind(code);
    return found == m_rates.cend() ? std::nullopt : std::optional<Decimal>(found.value());
}

bool CurrencyRatesContainer::isEqual(const IsEquatable &other) const
{
    const auto *container = other.objectAs<CurrencyRatesContainer>();
    if (!container)
        return false;
    if (container == this)
        return true;
    // Once the sizes match, finding every key of this map in the other means both maps hold the
    // same codes.
    if (container->m_rates.size() != m_rates.size())
        return false;
    for (auto it = m_rates.cbegin(); it != m_rates.cend(); ++it) {
        const auto found = container->m_rates.constFind(it.key());
        if (found == container->m_rates.cend() ||
            !IsEquatable(it.value()).isEqual(IsEquatable(found.value())))
            return false;
    }
    return true;
}

QString CurrencyRatesContainer::description() const
{
    QStringList entries;
    entries.reserve(m_rates.size());
    for (auto it = m_rates.cbegin(); it != m_rates.cend(); ++it)
        entries.append(it.key() + QStringLiteral(": ") + it.value().toString());
    return QStringLiteral("CurrencyRatesContainer {") + entries.join(QStringLiteral(", ")) + u'}';
}

IsEquatable CurrencyRatesContainer::make(CurrencyRates rates)
{
    return IsEquatable(IsEquatable::Object(std::make_shared<const CurrencyRatesContainer>(std::move(rates))));
}

CurrencyRates CurrencyRatesContainer::merged(const IsEquatable &installed, const CurrencyRates &rates,
                                             qsizetype *kept)
{
    // Example: installed EUR 0.9 and GBP 0.8, with new EUR 0.91 and JPY 150, give EUR 0.91, GBP
    // 0.8 and JPY 150, and kept is 1.
    CurrencyRates result = rates;
    qsizetype fromBefore = 0;
    if (const auto *container = installed.objectAs<CurrencyRatesContainer>()) {
        for (auto it = container->rates().cbegin(); it != container->rates().cend(); ++it) {
            if (!result.contains(it.key())) {
                result.insert(it.key(), it.value());
                ++fromBefore;
            }
        }
    }
    if (kept)
        *kept = fromBefore;
    return result;
}

} // namespace zalt
