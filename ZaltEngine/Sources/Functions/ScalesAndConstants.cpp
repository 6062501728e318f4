// Scale words ("5 million") and the named constants.
#include "Functions/ScalesAndConstants.h"

#include "Core/Localizer.h"
#include "Functions/ScaleManager.h"
#include "ZaltEngine/Context.h"

namespace zalt {

void registerScales(ScaleManager &scales, const Localizer &strings)
{
    constexpr Scale::Placement after = Scale::Placement::AfterNumber;
    constexpr Scale::Placement before = Scale::Placement::BeforeNumber;
    const struct {
        const char *id;
        qint64 ratio;
        qint64 multiple;
        Scale::Placement placement;
    } rows[] = {
        {"million", 6, 1, after},
        {"thousand", 3, 1, after},
        {"billion", 9, 1, after},
        {"hundred", 2, 1, after},
        {"trillion", 12, 1, after},
        {"dozen", 0, 12, after},
        // Before their number: "double 50", "twice 30", "triple 5".
        {"double", 0, 2, before},
        {"triple", 0, 3, before},
    };
    for (const auto &row : rows) {
        const QString id = QString::fromLatin1(row.id);
        scales.add(
            Scale(id, row.ratio,
                  strings.variants(id + QStringLiteral(".variants"), QStringLiteral("Scales"), true, false),
                  row.multiple, row.placement));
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
