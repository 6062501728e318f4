#include "Evaluation/UnitEvaluators.h"

#include "Evaluation/CollapsedMatch.h"
#include "Operations/OperationCalculator.h"
#include "Reading/Numbers.h"
#include "Reading/ReadingWords.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

namespace zalt {

namespace {

bool isBareUnit(const Value &value)
{
    return value.unit() && !value.decimal() && !value.hasAttribute(keys::date);
}

bool isBareNumber(const Value &value)
{
    return value.decimal() && !value.unit();
}

// How many elements are a unit without a number, and whether some element is a number without
// a unit: the patterns below need both kinds, so most lines are answered without a search.
qsizetype bareUnits(const ElementList &elements, bool &hasBareNumber)
{
    qsizetype units = 0;
    hasBareNumber = false;
    for (const Element &element : elements) {
        const Value &value = element.value();
        // Most elements are spaces and words without attributes.
        if (value.isEmpty())
            continue;
        if (isBareUnit(value))
            ++units;
        else if (isBareNumber(value))
            hasBareNumber = true;
    }
    return units;
}

} // namespace

std::optional<ElementList> DecimalSurroundByCurrencyEvaluator::evaluate(const ElementList &elements,
                                                                        Context &, EvaluationContext &)
{
    bool hasNumber = false;
    if (bareUnits(elements, hasNumber) < 2 || !hasNumber)
        return elements;
    const auto isCurrency = [this](const Value &unit) { return m_unitConverter.isCurrency(*unit.unit()); };
    MutableElementList result(elements);
    const MatchList matches = m_matcher.findMatches(elements);
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const std::optional<ElementRange> decimal = match->firstRange(QStringLiteral("decimal"));
        const std::optional<ElementRange> unit1 = match->firstRange(QStringLiteral("unit1"));
        const std::optional<ElementRange> unit2 = match->firstRange(QStringLiteral("unit2"));
        if (!decimal || !unit1 || !unit2)
            continue;
        const Value &trailing = result.at(unit2->location).value();
        if (!isCurrency(result.at(unit1->location).value()) || !isCurrency(trailing))
            continue;
        collapseMatch(result, match->range(), result.at(decimal->location).value().merging(trailing));
    }
    return ElementList(result);
}

std::optional<ElementList> DecimalUnitEvaluator::evaluate(const ElementList &elements, Context &,
                                                          EvaluationContext &)
{
    bool hasNumber = false;
    if (bareUnits(elements, hasNumber) == 0 || !hasNumber)
        return elements;
    MutableElementList result(elements);
    // Each pair of parts is one number and one unit; the match runs from the first to the second.
    const auto joinAll = [&result](const PartPairs &pairs, bool valueFirst) {
        for (auto pair = pairs.crbegin(); pair != pairs.crend(); ++pair) {
            const auto [first, second] = *pair;
            const qsizetype value = valueFirst ? first : second;
            const qsizetype unit = valueFirst ? second : first;
            collapseMatch(result, ElementRange{first, second + 1 - first},
                          result.at(value).value().merging(result.at(unit).value()));
        }
    };
    // Every number first takes the unit after it; only then do the units before the numbers
    // that are left count. A unit set apart from the number before it and written against the
    // number after it ("Room 12 $80") is that second number's.
    PartPairs after = m_decimalUnitMatcher.partPairs(result);
    after.removeIf([this, &elements](const std::pair<qsizetype, qsizetype> &pair) {
        const auto [number, unit] = pair;
        return reading::unitBelongsToNextNumber(elements.elements(), number, unit) ||
               reading::unitMeasuresRate(elements.elements(), number, unit, m_words.rateWords());
    });
    joinAll(after, true);
    joinAll(m_unitDecimalMatcher.partPairs(result), false);
    return ElementList(result);
}

std::optional<Value> DecimalUnitEvaluator::joinedPair(const QList<Element> &elements, qsizetype first,
                                                      qsizetype second) const
{
    // A number and a unit that carry nothing else: no scale, function, zone or operator for the
    // other evaluators. The empty pieces fold into the element of the first.
    const auto isNumber = [](const Value &value) { return value.attributeCount() == 1 && value.decimal(); };
    const auto isUnit = [](const Value &value) { return value.attributeCount() == 1 && value.unit(); };
    const Value &a = elements.at(first).value();
    const Value &b = elements.at(second).value();
    if (isNumber(a) && isUnit(b)) {
        if (reading::unitMeasuresRate(elements, first, second, m_words.rateWords()))
            return a;
        return a.merging(b);
    }
    if (isUnit(a) && isNumber(b))
        return b.merging(a);
    return std::nullopt;
}

std::optional<ElementList> ConvertableValueSequenceEvaluator::evaluate(const ElementList &elements,
                                                                       Context &context, EvaluationContext &)
{
    qsizetype quantities = 0;
    for (const Element &element : elements) {
        if (element.value().decimal() && element.value().unit())
            ++quantities;
    }
    // A single value with a unit is a sequence of one, which stays as it is.
    if (quantities < 2)
        return elements;
    const Value plus = Value().with(IsEquatable(QStringLiteral("+")), keys::operation);
    MutableElementList result(elements);
    const MatchList matches = m_matcher.findMatches(elements);
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        const QList<ElementRange> *values = match->group(QStringLiteral("value"));
        if (!values || values->isEmpty())
            continue;
        std::optional<Value> sum = result.at(values->front().location).value();
        for (qsizetype i = 1; i < values->size() && sum; ++i) {
            const Value &next = result.at(values->at(i).location).value();
            sum = reading::alikeQuantities(*sum, next, m_unitConverter) &&
                          reading::joinsOneAmount(result.elements(), values->at(i - 1).end(),
                                                  values->at(i).location, m_words.joiningWords())
                      ? m_operationCalculator.calculate({*sum, next}, {plus}, context)
                      : std::nullopt;
        }
        if (!sum)
            continue;
        collapseMatch(result, match->range(), std::move(*sum));
    }
    return ElementList(result);
}

} // namespace zalt
