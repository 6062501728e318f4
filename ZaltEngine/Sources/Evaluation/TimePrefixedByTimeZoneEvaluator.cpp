/*
 * Gives a date a named time zone in two passes. The first finds a zone followed by a date; when
 * the date has its own zone it is moved to the named zone, with the clock's zone passed to the
 * conversion. The second pass runs the suffix matcher over the first pass's output and tags a date
 * followed by a zone with that zone, without moving it. Each pass replaces its matches from last
 * to first, so the ranges of earlier matches stay valid. A line lacking either a zone or a date is
 * returned at once.
 */
#include "Evaluation/TimePrefixedByTimeZoneEvaluator.h"

#include "Dates/DateCalendar.h"
#include "Platform/Clock.h"

#include <algorithm>

namespace zalt {

std::optional<ElementList> TimePrefixedByTimeZoneEvaluator::evaluate(const ElementList &elements, Context &,
                                                                     EvaluationContext &)
{
    // The pattern needs a zone and a date; most lines have neither.
    const auto anyWith = [&elements](const QString &key) {
        return std::any_of(elements.begin(), elements.end(),
                           [&key](const Element &e) { return e.value().hasAttribute(key); });
    };
    if (!anyWith(keys::timeZone) || !anyWith(keys::date))
        return elements;
    MutableElementList result(elements);
    // Matches are found on the input, while result is edited from the end.
    const MatchList matches = m_matcher.findMatches(elements);
    const QTimeZone local = m_clock->timeZone();
    for (qsizetype m = matches.size() - 1; m >= 0; --m) {
        const Match &match = matches.at(m);
        const std::optional<ElementRange> zoneRange = match.firstRange(QStringLiteral("timezone"));
        const std::optional<ElementRange> timeRange = match.firstRange(QStringLiteral("time"));
        // A match lacking either named part is skipped.
        if (!zoneRange || !timeRange)
            continue;
        const std::optional<QTimeZone> target =
            elements[zoneRange->location].value().timeZone(keys::timeZone);
        const Value &time = elements[timeRange->location].value();
        const std::optional<Date> instant = time.date(keys::date);
        if (!target || !instant)
            continue;
        const std::optional<QTimeZone> source = time.timeZone(keys::timeZone);
        // A date with no zone of its own keeps its reading and is only labelled with the target
        // zone.
        const Date moved = source ? DateCalendar::convert(*instant, *source, *target, local) : *instant;
        const Value value = Value::fromDate(moved).with(*target, keys::timeZone);
        // The new element keeps the text of the whole match.
        result.replace(match.range(), {Element(value, elements.attributedText(match.range()))});
    }
    // A time followed by its zone: read in that zone, unmoved.
    const ElementList prefixed(result);
    // The suffix pass reads the first pass's merged elements, and its text comes from that same
    // list.
    const MatchList suffixed = m_suffixMatcher.findMatches(prefixed);
    for (qsizetype m = suffixed.size() - 1; m >= 0; --m) {
        const Match &match = suffixed.at(m);
        const std::optional<ElementRange> zoneRange = match.firstRange(QStringLiteral("timezone"));
        const std::optional<ElementRange> timeRange = match.firstRange(QStringLiteral("time"));
        if (!zoneRange || !timeRange)
            continue;
        const std::optional<QTimeZone> zone = prefixed[zoneRange->location].value().timeZone(keys::timeZone);
        const std::optional<Date> instant = prefixed[timeRange->location].value().date(keys::date);
        if (!zone || !instant)
            continue;
        // The date is taken as written, with no conversion.
        const Value value = Value::fromDate(*instant).with(*zone, keys::timeZone);
        result.replace(match.range(), {Element(value, prefixed.attributedText(match.range()))});
    }
    return result;
}

} // namespace zalt
