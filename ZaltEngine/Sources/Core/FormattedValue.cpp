#include "ZaltEngine/FormattedValue.h"

#include "ZaltEngine/IsEquatable.h"

namespace zalt {

namespace {
bool sameForm(const std::optional<QString> &a, const std::optional<QString> &b)
{
    if (a.has_value() != b.has_value())
        return false;
    return !a || canonicallyEqual(*a, *b);
}
} // namespace

bool FormattedValue::isEqual(const FormattedValue &other) const
{
    return sameForm(m_regular, other.m_regular) && sameForm(m_short, other.m_short);
}

QCborMap FormattedValue::encode() const
{
    QCborMap map;
    map.insert(QStringLiteral("$class"), QStringLiteral("FormattedValue"));
    if (m_regular)
        map.insert(regularKey, *m_regular);
    if (m_short)
        map.insert(shortKey, *m_short);
    return map;
}

FormattedValue FormattedValue::decode(const QCborValue &archive)
{
    const QCborMap map = archive.toMap();
    const QCborValue regular = map.value(regularKey);
    const QCborValue shortForm = map.value(shortKey);
    return FormattedValue(regular.isString() ? std::optional<QString>(regular.toString()) : std::nullopt,
                          shortForm.isString() ? std::optional<QString>(shortForm.toString()) : std::nullopt);
}

} // namespace zalt
