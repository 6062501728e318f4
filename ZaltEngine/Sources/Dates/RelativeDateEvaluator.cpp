/*
 * Turns each relative-date word ("ago", "from_today") and the operand before it into one date
 * value in the element list. evaluate() scans from the end and passes each time duration to
 * measured(). measured() takes the current day or the current time from the function manager and
 * adds or subtracts the duration with the operation calculator. An operand that is not a duration
 * still collapses, but into NaN.
 */
#include "RelativeDateEvaluator.h"

#include "CollapsedMatch.h"
#include "FunctionManager.h"
#include "OperationCalculator.h"
#include "TimeCounts.h"
#include "UnitConverter.h"

#include "ZaltEngine/IsEquatable.h"

namespace zalt {

namespace {

const QString kSecond = QStringLiteral("second");

// Units in which a duration is counted in days.
bool countsDays(const QString &unit)
{
    return unit == u"day" || unit == u"week" || unit == u"month" || unit == u"year";
}

} // namespace

std::optional<Value> RelativeDateEvaluator::measured(const QString &kind, const Value &duration,
                                                     Context &context) const
{
    const QString *unit = duration.unit();
    bool fromToday = kind == u"from_today";
    // For "ago" with a day-counting unit, a whole number of days counts back from today and
    // anything else from the current time. For example, 3 days is exactly three days' seconds, so
    // it uses today; 1.5 days divides down to 1 day, whose seconds differ from the whole, so it
    // uses the current time.
    if (kind == u"ago" && countsDays(*unit)) {
        // In whole seconds, as the date arithmetic counts them.
        const std::optional<Value> seconds = m_unitConverter.convert(duration, kSecond, context);
        const Decimal *count = seconds ? seconds->decimal() : nullptr;
        if (count) {
            const Decimal whole = count->rounded(0, platform::RoundingMode::Plain);
            const Decimal days = Decimal::divide(whole, TimeCounts::day(), {platform::RoundingMode::Down, 0});
            fromToday = Decimal::multiply(days, TimeCounts::day()) == whole;
        }
    }
    const std::optional<Value> present =
        m_functionManager.evaluate(fromToday ? QStringLiteral("today") : QStringLiteral("time"), {}, context);
    // A missing value, or one without a date, gives no result, which evaluate() turns into NaN.
    if (!present || !present->date(keys::date))
        return std::nullopt;
    const Value sign = Value().with(IsEquatable(kind == u"ago" ? QStringLiteral("-") : QStringLiteral("+")),
                                    keys::operation);
    return m_operationCalculator.calculate({*present, duration}, {sign}, context);
}

std::optional<ElementList> RelativeDateEvaluator::evaluate(const ElementList &elements, Context &context,
                                                           EvaluationContext &)
{
    std::optional<MutableElementList> result;
    // Runs backward and stops above index 0, so every kind has an element before it. After a
    // collapse the scan goes on just below the operand, so no collapsed stretch is read twice.
    for (qsizetype i = elements.count() - 1; i > 0; --i) {
        const QString *kind = elements[i].value().string(keys::relativeDate);
        if (!kind)
            continue;
        qsizetype before = i - 1;
        // Empty elements between the operand and the kind are skipped and fall inside the
        // collapsed range. An empty element at index 0 still ends the walk, and the kind is then
        // left as it is.
        while (before > 0 && elements[before].value().isEmpty())
            --before;
        const Value &operand = elements[before].value();
        if (operand.isEmpty())
            continue;
        // A time unit alone is one of it ("a week ago").
        Value duration = operand;
        const QString *unit = operand.unit();
        if (unit && !operand.decimal())
            duration = operand.with(IsEquatable(Decimal::one()), keys::decimal);
        // Only a number that is not NaN, in a unit whose base is the second and that is not a
        // date, is measured.
        const bool isDuration = unit && duration.decimal() && !duration.decimal()->isNaN() &&
                                !operand.date(keys::date) && m_unitConverter.baseUnitId(*unit) == kSecond;
        std::optional<Value> date = isDuration ? measured(*kind, duration, context) : std::nullopt;
        if (!date)
            date = Value::fromDecimal(Decimal::notANumber());
        // The list is copied only at the first match; with no match the caller gets nullopt.
        if (!result)
            result.emplace(elements);
        collapseMatch(*result, ElementRange{before, i - before + 1}, std::move(*date));
        i = before;
    }
    if (!result)
        return std::nullopt;
    return ElementList(*result);
}

} // namespace zalt
