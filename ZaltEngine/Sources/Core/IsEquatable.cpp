#include "ZaltEngine/IsEquatable.h"

#include <cmath>

namespace zalt {

namespace {

// A number of the other kind as a decimal, for the number-object equality of decimals.
std::optional<Decimal> asNumber(const IsEquatable &other)
{
    if (const Decimal *d = other.decimal())
        return *d;
    if (const qint64 *i = other.integer())
        return Decimal(*i);
    if (const double *x = other.doubleValue()) {
        if (std::isnan(*x))
            return std::nullopt;
        return Decimal::fromDouble(*x);
    }
    return std::nullopt;
}

template <typename... Fs> struct Overloaded : Fs... {
    using Fs::operator()...;
};
template <typename... Fs> Overloaded(Fs...) -> Overloaded<Fs...>;

} // namespace

bool IsEquatable::isEqual(const IsEquatable &other) const
{
    return std::visit(Overloaded{
                          [](std::monostate) { return false; },
                          [&](const QString &s) {
                              const QString *o = other.string();
                              return o && canonicallyEqual(s, *o);
                          },
                          [&](double x) {
                              const double *o = other.doubleValue();
                              return o && x == *o;
                          },
                          [&](qint64 i) {
                              const qint64 *o = other.integer();
                              return o && i == *o;
                          },
                          [&](bool b) {
                              const bool *o = other.boolean();
                              return o && b == *o;
                          },
                          [&](const Date &date) {
                              const Date *o = other.date();
                              return o && date == *o;
                          },
                          [&](const QTimeZone &zone) {
                              const QTimeZone *o = other.timeZone();
                              return o && zone == *o;
                          },
                          [&](const Decimal &d) {
                              const std::optional<Decimal> o = asNumber(other);
                              return o && d == *o;
                          },
                          [&](const Value &v) { return v.isEqual(other); },
                          [&](const AttributedText &t) {
                              const AttributedText *o = other.attributedText();
                              return o && t.isEqual(*o);
                          },
                          [&](const FormattedBox &f) {
                              const FormattedValue *o = other.formattedValue();
                              return o && f.value->isEqual(*o);
                          },
                          [&](const ValuesList &l) {
                              const ValuesList *o = other.valuesList();
                              return o && l.isEqual(*o);
                          },
                          [&](const ElementList &l) {
                              const ElementList *o = other.elementList();
                              return o && l.isEqual(*o);
                          },
                          [&](const Object &object) { return object && object->isEqual(other); },
                          [&](Absent) { return other.isAbsent(); },
                      },
                      m_value);
}

QString IsEquatable::description() const
{
    return std::visit(
        Overloaded{
            [](std::monostate) { return QStringLiteral("nil"); },
            [](const QString &s) { return s; },
            [](double x) { return QString::number(x, 'g', 17); },
            [](qint64 i) { return QString::number(i); },
            [](bool b) { return b ? QStringLiteral("true") : QStringLiteral("false"); },
            [](const Date &date) {
                const QDateTime dt = date.toDateTime();
                return dt.isValid() ? dt.toString(Qt::ISODateWithMs) : QStringLiteral("nan");
            },
            [](const QTimeZone &zone) { return QString::fromUtf8(zone.id()); },
            [](const Decimal &d) { return d.toString(); },
            [](const Value &v) { return v.description(); },
            [](const AttributedText &t) { return t.description(); },
            [](const FormattedBox &box) {
                const FormattedValue &f = *box.value;
                return QStringLiteral("FormattedValue(regular: %1, short: %2)")
                    .arg(f.regular().value_or(QStringLiteral("nil")),
                         f.shortForm().value_or(QStringLiteral("nil")));
            },
            [](const ValuesList &l) {
                QStringList items;
                for (const Value &v : l.values())
                    items << v.shortDescription();
                return QStringLiteral("[") + items.join(QLatin1Char(',')) + QLatin1Char(']');
            },
            [](const ElementList &l) { return l.description(); },
            [](const Object &object) { return object ? object->description() : QStringLiteral("nil"); },
            [](Absent) { return QStringLiteral("absent"); },
        },
        m_value);
}

} // namespace zalt
