// Scale words ("5 million") and the named constants.
#include "Functions/ScalesAndConstants.h"

#include "Core/Localizer.h"
#include "Functions/ScaleManager.h"
#include "ZaltEngine/Context.h"

namespace zalt {

void registerScales(ScaleManager &scales, const Localizer &strings)
{
    const struct {
        const char *id;
        qint64 ratio;
    } rows[] = {
        {"million", 6},
        {"thousand", 3},
        {"billion", 9},
    };
    for (const auto &row : rows) {
        const QString id = QString::fromLatin1(row.id);
        scales.add(
            Scale(id, row.ratio,
                  strings.variants(id + QStringLiteral(".variants"), QStringLiteral("Scales"), true, false)));
    }
}

void registerConstants(Context &global)
{
    const Value pi = Value::fromDouble(3.141592653589793);
    global.setVariable(pi, QStringLiteral("pi"));
    global.setVariable(pi, QStringLiteral("\u03C0"));
    // Longer than the decimal type holds: it keeps the leading digits.
    global.setVariable(
        Value::fromDecimal(Decimal::fromString(
            u"2.718281828459045235360287471352662497757247093699959574966967627724076630353547594571382"
            u"1785251664274")),
        QStringLiteral("e"));
    global.setVariable(Value::fromDecimal(Decimal::fromString(u"8.3144598")), QStringLiteral("r"));
}

} // namespace zalt
