// Scale words ("5 million") and the named constants.
#include "Calculator.h"
#include "CalculatorParts.h"
#include "Localizer.h"
#include "ScaleManager.h"

namespace zalt {

// A word listed for two scales names the later one.
void Calculator::initializeScales()
{
    const Localizer &strings = m_parts->localizer;
    ScaleManager &scales = m_parts->scaleManager;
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

// Ordinary, visible variables of the global context: a script may replace them.
void Calculator::initializeConstants()
{
    Context &global = context();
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
