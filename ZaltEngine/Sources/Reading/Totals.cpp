#include "Reading/Totals.h"

#include "Reading/Operands.h"
#include "Units/UnitConverter.h"

namespace zalt::reading {

bool addsToGrandTotal(const Value &value, bool restatesLines)
{
    return value.decimal() && !restatesLines && !isPercentage(value);
}

bool readsRefusedLine(const ValuesList &values, qsizetype from, qsizetype to)
{
    for (qsizetype i = from; i < to; ++i) {
        if (isRefusal(values.at(i)))
            return true;
    }
    return false;
}

namespace {

// The kinds of quantity a reason names, by their base unit: as a kind ("a length") and as what a
// quantity is measured per ("per length").
struct KindName {
    const char16_t *baseUnit;
    const char *name;
    const char *perName;
};
constexpr KindName kKindNames[] = {
    {u"m", "a length", "length"},
    {u"m2", "an area", "area"},
    {u"m3", "a volume", "volume"},
    {u"gram", "a weight", "weight"},
    {u"second", "a duration", "time"},
    {u"kelvin", "a temperature", "temperature"},
    {u"bit", "an amount of data", "amount of data"},
    {u"radian", "an angle", "angle"},
};

// The entry of kKindNames for the kind of `unit`; null for a kind without a name there.
const KindName *kindNameOf(const QString &unit, const UnitConverter &units)
{
    const std::optional<QString> base = units.baseUnitId(unit);
    for (const KindName &kind : kKindNames) {
        if (base && QStringView(*base) == QStringView(kind.baseUnit))
            return &kind;
    }
    return nullptr;
}

// The kind of a value a total adds, as a reason names it: plain numbers, money, or the kind of
// its quantity (the unit itself where the kind has no name here).
QString kindOfAmount(const Value &value, const UnitConverter &units)
{
    const QString *unit = value.unit();
    if (value.hasAttribute(keys::timeZone) && !unit)
        return QStringLiteral("a time zone");
    if (!unit)
        return QStringLiteral("plain numbers");
    if (value.hasAttribute(keys::date))
        return QStringLiteral("a date");
    if (units.isCurrency(*unit))
        return QStringLiteral("money");
    const KindName *kind = kindNameOf(*unit, units);
    return kind ? QString::fromLatin1(kind->name) : *unit;
}

// A quantity in a unit that is no money and no percentage: a length, a weight, a duration.
bool isMeasureOtherThanMoney(const Value &value, const UnitConverter &units)
{
    const QString *unit = value.unit();
    return unit && value.decimal() && !isPercentage(value) && !value.hasAttribute(keys::date) &&
           !units.isCurrency(*unit);
}

bool isPlainAmount(const Value &value)
{
    return value.decimal() && !value.unit() && !value.hasAttribute(keys::date);
}

} // namespace

bool addsToTotalOfKind(const Value &total, const Value &value, const UnitConverter &units)
{
    return !(isPlainAmount(total) && isMeasureOtherThanMoney(value, units)) &&
           !(isMeasureOtherThanMoney(total, units) && isPlainAmount(value));
}

Value totalOfTwoKinds(qsizetype line, const Value &total, const Value &value, const UnitConverter &units)
{
    return refused(Refusal::TotalOfTwoKinds,
                   {QString::number(line), kindOfAmount(value, units), kindOfAmount(total, units)});
}

Value quotientOfKinds(const Value &dividend, const Value &divisor, const UnitConverter &units)
{
    const QString *dividendUnit = dividend.unit();
    const QString *divisorUnit = divisor.unit();
    QString per = divisorUnit ? *divisorUnit : QString();
    if (divisorUnit && units.isCurrency(*divisorUnit))
        per = QStringLiteral("money");
    else if (const KindName *kind = divisorUnit ? kindNameOf(*divisorUnit, units) : nullptr)
        per = QString::fromLatin1(kind->perName);
    return refused(Refusal::QuotientOfKinds,
                   {dividendUnit ? kindOfAmount(dividend, units) : QStringLiteral("plain numbers"), per});
}

} // namespace zalt::reading
