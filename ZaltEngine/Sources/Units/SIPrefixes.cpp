/*
 * Builds the SI prefix list once from a fixed table of keys, symbols and powers of ten, with names
 * and localised symbols filled in through the localizer. Every later call returns that cached list
 * by reference, without further look-ups.
 */
#include "Units/SIPrefixes.h"

#include "Core/Localizer.h"

namespace zalt {

namespace {

const QString kTable = QStringLiteral("SIPrefixes");

const struct {
    const char16_t *key;
    const char16_t *symbol;
    // The power of ten, negative for the submultiples: milli is -3, so a millimetre is 10^-3
    // metre.
    std::int16_t factor;
} kPrefixes[] = {
    {u"yocto", u"y", -24}, {u"zepto", u"z", -21}, {u"atto", u"a", -18},      {u"femto", u"f", -15},
    {u"pico", u"p", -12},  {u"nano", u"n", -9},   {u"micro", u"\u03BC", -6}, {u"milli", u"m", -3},
    {u"centi", u"c", -2},  {u"deci", u"d", -1},   {u"deca", u"da", 1},       {u"hecto", u"h", 2},
    {u"kilo", u"k", 3},    {u"mega", u"M", 6},    {u"giga", u"G", 9},        {u"tera", u"T", 12},
    {u"peta", u"P", 15},   {u"exa", u"E", 18},    {u"zetta", u"Z", 21},      {u"yotta", u"Y", 24},
};

} // namespace

const QList<SIPrefix> &SIPrefixes::prefixes() const
{
    // call_once fills the mutable cache once, even when several threads ask at the same time;
    // callers that arrive during the fill wait for it to finish.
    std::call_once(m_listed, [this] {
        m_prefixes.reserve(std::size(kPrefixes));
        for (const auto &row : kPrefixes) {
            const QString key = QString::fromUtf16(row.key);
            m_prefixes.append(
                {localizedName(key), QString::fromUtf16(row.symbol), localizedSymbol(key), row.factor});
        }
    });
    return m_prefixes;
}

QString SIPrefixes::localizedName(const QString &key) const
{
    // The key gets a suffix before the look-up, so "kilo" reads "kilo.prefix", and its symbol
    // "kilo.symbol", from the "SIPrefixes" table.
    return m_localizer.string(key + QStringLiteral(".prefix"), kTable);
}

QString SIPrefixes::localizedSymbol(const QString &key) const
{
    return m_localizer.string(key + QStringLiteral(".symbol"), kTable);
}

} // namespace zalt
