#include "Evaluation/RelativeDateEvaluator.h"

#include "Evaluation/CollapsedMatch.h"
#include "Extraction/RelativeDateWordExtractor.h"
#include "Functions/FunctionManager.h"
#include "Operations/OperationCalculator.h"
#include "Units/TimeCounts.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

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
    const auto word =
        std::find_if(std::begin(kRelativeDateWords), std::end(kRelativeDateWords),
                     [&kind](const RelativeDateWord &w) { return kind == QLatin1String(w.key); });
    if (word == std::end(kRelativeDateWords))
        return std::nullopt;
    QString from = word->from ? QString::fromLatin1(word->from) : QStringLiteral("time");
    if (!word->from && countsDays(*duration.unit())) {
        // In whole seconds, as the date arithmetic counts them.
        const std::optional<Value> seconds = m_unitConverter.convert(duration, kSecond, context);
        if (const Decimal *count = seconds ? seconds->decimal() : nullptr) {
            const Decimal whole = count->rounded(0, platform::RoundingMode::Plain);
            const Decimal days = Decimal::divide(whole, TimeCounts::day(), {platform::RoundingMode::Down, 0});
            if (Decimal::multiply(days, TimeCounts::day()) == whole)
                from = QStringLiteral("today");
        }
    }
    const std::optional<Value> start = m_functionManager.evaluate(from, {}, context);
    if (!start || !start->date(keys::date))
        return std::nullopt;
    const Value sign = Value().with(IsEquatable(word->sign < 0 ? QStringLiteral("-") : QStringLiteral("+")),
                                    keys::operation);
    return m_operationCalculator.calculate({*start, duration}, {sign}, context);
}

std::optional<ElementList> RelativeDateEvaluator::evaluate(const ElementList &elements, Context &context,
                                                           EvaluationContext &)
{
    std::optional<MutableElementList> result;
    for (qsizetype i = elements.count() - 1; i > 0; --i) {
        const QString *kind = elements[i].value().string(keys::relativeDate);
        if (!kind)
            continue;
        qsizetype before = i - 1;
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
        const bool isDuration = unit && duration.decimal() && !duration.decimal()->isNaN() &&
                                !operand.date(keys::date) && m_unitConverter.baseUnitId(*unit) == kSecond;
        std::optional<Value> date = isDuration ? measured(*kind, duration, context) : std::nullopt;
        if (!date)
            date = Value::fromDecimal(Decimal::notANumber());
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
