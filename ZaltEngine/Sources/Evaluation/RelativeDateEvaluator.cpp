/*
 * Rewrites a line so that a duration measured by a relative-date word, or counted by a count word
 * from a date after it, becomes one element holding the resulting date. evaluate first runs
 * countedFromDates over the line, then scans the result, or the untouched input, for relativeDate
 * words and measures each duration from a start date taken from the function table. Both passes
 * reckon the date with the operation calculator's "+" or "-". Both copy the input only on their
 * first rewrite, so a line with no match returns nullopt. The count-word table is built once, in
 * the constructor.
 */
#include "Evaluation/RelativeDateEvaluator.h"

#include "Core/Localizer.h"
#include "Evaluation/CollapsedMatch.h"
#include "Extraction/RelativeDateWordExtractor.h"
#include "Functions/FunctionManager.h"
#include "Operations/OperationCalculator.h"
#include "Reading/Numbers.h"
#include "Units/TimeCounts.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt {

namespace {

// measured() converts durations to this unit to test for whole days.
const QString kSecond = QStringLiteral("second");

// Units in which a duration is counted in days.
bool countsDays(const QString &unit)
{
    return unit == u"day" || unit == u"week" || unit == u"month" || unit == u"year";
}

// Keys are lower-cased and whitespace-simplified so that countWordSign's lookup ignores case and
// spacing; a phrase listed under two keys keeps the later key's sign, since insert replaces.
QHash<QString, int> countWords(const Localizer &localizer)
{
    QHash<QString, int> words;
    for (const DateCountWord &word : kDateCountWords) {
        const QString key = QString::fromLatin1(word.key) + QStringLiteral(".variants");
        for (const QString &phrase : localizer.variants(key, QStringLiteral("Dates"), true, false))
            words.insert(phrase.toLower().simplified(), word.sign);
    }
    return words;
}

// A negative sign gives "-"; zero or positive gives "+".
Value operatorValue(int sign)
{
    return Value().with(IsEquatable(sign < 0 ? QStringLiteral("-") : QStringLiteral("+")), keys::operation);
}

} // namespace

RelativeDateEvaluator::RelativeDateEvaluator(const Localizer &localizer, FunctionManager &functionManager,
                                             OperationCalculator &operationCalculator,
                                             UnitConverter &unitConverter)
    : m_countWords(countWords(localizer)), m_functionManager(functionManager),
      m_operationCalculator(operationCalculator), m_unitConverter(unitConverter)
{
}

int RelativeDateEvaluator::countWordSign(const ElementList &elements, qsizetype from, qsizetype to) const
{
    // With nothing between the duration and the date there is no word, so nothing is counted.
    if (from >= to)
        return 0;
    QString words;
    for (qsizetype i = from; i < to; ++i) {
        // A piece carrying any value means the stretch is more than words.
        if (!elements[i].value().isEmpty())
            return 0;
        words += elements[i].attributedText().compoundString();
    }
    // Pieces "after" and " " join to "after ", which simplifies to "after" and gives 1; an unknown
    // phrase gives 0.
    return m_countWords.value(words.toLower().simplified(), 0);
}

std::optional<MutableElementList> RelativeDateEvaluator::countedFromDates(const ElementList &elements,
                                                                          Context &context) const
{
    std::optional<MutableElementList> result;
    // Stops above 1 because a date needs a duration and a word before it; going right to left
    // keeps the indexes still to be visited valid after each collapse.
    for (qsizetype at = elements.count() - 1; at > 1; --at) {
        const Value &date = elements[at].value();
        if (!date.hasAttribute(keys::date))
            continue;
        // Skips back over empty pieces to the nearest valued element, the candidate duration; it
        // stops at 0 even if that piece is empty.
        qsizetype before = at - 1;
        while (before > 0 && elements[before].value().isEmpty())
            --before;
        const int sign = countWordSign(elements, before + 1, at);
        const std::optional<Value> duration =
            sign != 0 ? reading::durationOf(elements[before].value(), m_unitConverter) : std::nullopt;
        if (!duration)
            continue;
        std::optional<Value> counted =
            m_operationCalculator.calculate({date, *duration}, {operatorValue(sign)}, context);
        if (!counted || isRefusal(*counted))
            continue;
        if (!result)
            result.emplace(elements);
        // Setting at to before makes the next step start left of the collapsed element, so it is
        // not read again.
        collapseMatch(*result, ElementRange{before, at - before + 1}, std::move(*counted));
        at = before;
    }
    return result;
}

std::optional<Value> RelativeDateEvaluator::measured(const QString &kind, const Value &duration,
                                                     Context &context) const
{
    const auto word =
        std::find_if(std::begin(kRelativeDateWords), std::end(kRelativeDateWords),
                     [&kind](const RelativeDateWord &w) { return kind == QLatin1String(w.key); });
    if (word == std::end(kRelativeDateWords))
        return std::nullopt;
    // A word with no start of its own counts from the present moment.
    QString from = word->from ? QString::fromLatin1(word->from) : QStringLiteral("time");
    // For "3 days ago", the whole seconds divided by a day round down to 3, and 3 days' seconds
    // equal the count, so it starts from "today". For "1.5 days", the division gives 1, whose
    // seconds differ, so it stays "time".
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
    // The start function is called without arguments; its result must carry a date, or there is
    // nothing to count from.
    const std::optional<Value> start = m_functionManager.evaluate(from, {}, context);
    if (!start || !start->date(keys::date))
        return std::nullopt;
    return m_operationCalculator.calculate({*start, duration}, {operatorValue(word->sign)}, context);
}

std::optional<ElementList> RelativeDateEvaluator::evaluate(const ElementList &elements, Context &context,
                                                           EvaluationContext &)
{
    // Count words are handled first, and the relativeDate pass then reads their rewritten list.
    std::optional<MutableElementList> result = countedFromDates(elements, context);
    const ElementList &current = result ? *result : elements;
    // A word at index 0 has no operand, so the scan stops above it.
    for (qsizetype i = current.count() - 1; i > 0; --i) {
        const QString *kind = current[i].value().string(keys::relativeDate);
        if (!kind)
            continue;
        qsizetype before = i - 1;
        while (before > 0 && current[before].value().isEmpty())
            --before;
        const Value &operand = current[before].value();
        // A word preceded only by empty pieces is left as it is.
        if (operand.isEmpty())
            continue;
        const std::optional<Value> duration = reading::durationOf(operand, m_unitConverter);
        std::optional<Value> date = duration ? measured(*kind, *duration, context) : std::nullopt;
        // A non-duration operand, an unknown kind, a missing start date or a failed calculation
        // all make the stretch a refusal; a refusal returned by the calculator is kept as it is.
        if (!date)
            date = refused(Refusal::NotADuration);
        // When result is empty, current is the input, so copying elements keeps the indexes in
        // step.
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
