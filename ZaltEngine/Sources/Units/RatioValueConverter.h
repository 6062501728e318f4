#pragma once

#include "Units/ValueConverter.h"

namespace zalt {

// Multiplies the number of a value in `fromUnitId` by `ratio` and gives it `toUnitId`
// (to nearest at 38 significant digits); other attributes are kept. Values in another unit do not apply.
class RatioValueConverter final : public ValueConverter {
public:
    RatioValueConverter(Decimal ratio, QString fromUnitId, QString toUnitId)
        : m_ratio(ratio), m_fromUnitId(std::move(fromUnitId)), m_toUnitId(std::move(toUnitId))
    {
    }
    std::optional<Value> convert(const Value &value, Context &context) override;

    const Decimal &ratio() const { return m_ratio; }
    const QString &fromUnitId() const { return m_fromUnitId; }
    const QString &toUnitId() const { return m_toUnitId; }

private:
    Decimal m_ratio;
    QString m_fromUnitId;
    QString m_toUnitId;
};

} // namespace zalt
