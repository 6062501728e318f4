/*
 * Builds the IEC prefix list from a fixed table of keys, symbols and powers of 1024. Each call
 * looks up every localised name and symbol again through the localizer.
 */
#include "Units/IECPrefixes.h"

#include "Core/Localizer.h"

namespace zalt {

namespace {

const QString kTable = QStringLiteral("IECPrefixes");

// factor is the power of 1024 the prefix stands for: kibi 1 is 1024, yobi 8 is 1024^8.
const struct {
    const char16_t *key;
    const char16_t *symbol;
    qsizetype factor;
} kPrefixes[] = {
    {u"kibi", u"Ki", 1}, {u"mebi", u"Mi", 2}, {u"gibi", u"Gi", 3}, {u"tebi", u"Ti", 4},
    {u"pebi", u"Pi", 5}, {u"exbi", u"Ei", 6}, {u"zebi", u"Zi", 7}, {u"yobi", u"Yi", 8},
};

} // namespace

QList<IECPrefix> IECPrefixes::prefixes() const
{
    QList<IECPrefix> list;
    list.reserve(std::size(kPrefixes));
    for (const auto &row : kPrefixes) {
        const QString key = QString::fromUtf16(row.key);
        // The international symbol comes straight from the table. The name and the localised
        // symbol come from the string table under "<key>.prefix" and "<key>.symbol", so "kibi"
        // reads "kibi.prefix".
        list.append({localizedName(key), QString::fromUtf16(row.symbol), localizedSymbol(key), row.factor});
    }
    return list;
}

QString IECPrefixes::localizedName(const QString &key) const
{
    return m_localizer.string(key + QStringLiteral(".prefix"), kTable);
}

QString IECPrefixes::localizedSymbol(const QString &key) const
{
    return m_localizer.string(key + QStringLiteral(".symbol"), kTable);
}

} // namespace zalt
