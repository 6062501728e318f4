/*
 * Holds the fixed currency codes in function-local statics built once on first use: the ordered
 * list, a set made from it, and the set of codes named only in upper case.
 */
#include "Currency/CurrencyCodes.h"

namespace zalt {

const QStringList &currencyCodes()
{
    // Split on single spaces: an extra space or a space at either end would add an empty code.
    static const QStringList codes =
        QStringLiteral(
            "AED AFN ALL AMD ANG AOA ARS AUD AWG AZN BAM BBD BDT BGN BHD BIF BMD BND BOB BRL BSD BTC BTN "
            "BWP BYR BYN BZD CAD CDF CHF CLP CNY COP CRC CUP CVE CZK DJF DKK DOP DZD EGP ERN ETB EUR FJD "
            "FKP GBP GEL GHS GIP GMD GNF GTQ GYD HKD HNL HRK HTG HUF IDR ILS INR IQD IRR ISK JMD JOD JPY "
            "KES KGS KHR KMF KPW KRW KWD KYD KZT LAK LBP LKR LRD LSL LTL LVL LYD MAD MDL MGA MKD MMK MNT "
            "MOP MRO MUR MVR MWK MXN MYR MZN NAD NGN NIO NOK NPR NZD OMR PAB PEN PGK PHP PKR PLN PYG QAR "
            "RON RSD RUB RWF SAR SBD SCR SDG SEK SGD SHP SLL SOS SRD SSP STD SVC SYP SZL THB TJS TMT TND "
            "TOP TRY TTD TWD TZS UAH UGX USD UYU UZS VEF VND VUV WST XAF XCD XOF XPF YER ZAR ZMW BTS DASH "
            "DOGE EAC EMC ETH FCT FTC LD LTC NMC NVC NXT PPC STR VTC XMR XPM XRP")
            .split(u' ');
    return codes;
}

const QSet<QString> &currencyCodeSet()
{
    // Built from the list, so the two always hold the same codes.
    static const QSet<QString> codes(currencyCodes().cbegin(), currencyCodes().cend());
    return codes;
}

bool isUpperCaseOnlyCurrency(const QString &code)
{
    // Exact-case membership: "CUP" is found, "cup" is not.
    static const QSet<QString> codes{QStringLiteral("CUP"), QStringLiteral("KMF"), QStringLiteral("TMT"),
                                     QStringLiteral("UZS"), QStringLiteral("ZMW")};
    return codes.contains(code);
}

} // namespace zalt
