#include "Evaluation/GeoNamesParser.h"

#include "Functions/FunctionManager.h"
#include "Places/GeoNamesManager.h"
#include "Reading/Operands.h"

#include <algorithm>
#include <ranges>
#include <span>

namespace zalt {

QList<qsizetype> GeoNamesParser::placesBesideConvertedTimes(const ElementList &elements) const
{
    static const EmptyValueMatcher someText(true);
    static const EmptyValueMatcher empty(false);
    // Words no extractor typed (not a label, comment or header).
    const auto isText = [&elements](qsizetype at) {
        if (!someText.matchesAt(elements, at))
            return false;
        for (const AttributedTextElement &piece : elements[at].attributedText().elements()) {
            if (piece.type())
                return false;
        }
        return true;
    };
    const auto isBlank = [&elements](qsizetype at) {
        return empty.matchesAt(elements, at) && !someText.matchesAt(elements, at);
    };
    const auto isTime = [&elements](qsizetype at) {
        const Value &value = elements[at].value();
        return value.hasAttribute(keys::date) && !value.hasAttribute(keys::timeZone);
    };
    QList<qsizetype> places;
    for (qsizetype in = 1; in < elements.count(); ++in) {
        if (!m_in.matchesAt(elements, in))
            continue;
        // The target: a zone, or a place still to be read.
        qsizetype target = in + 1;
        while (target < elements.count() && isBlank(target))
            ++target;
        if (target >= elements.count() ||
            !(elements[target].value().hasAttribute(keys::timeZone) || isText(target)))
            continue;
        // "3pm London in", then "London 3pm in".
        if (someText.matchesAt(elements, in - 1)) {
            if (in >= 2 && isTime(in - 2) && isText(in - 1))
                places.append(in - 1);
            continue;
        }
        qsizetype time = in - 1;
        while (time > 0 && isBlank(time))
            --time;
        if (time >= 1 && isTime(time) && isText(time - 1))
            places.append(time - 1);
    }
    return places;
}

std::optional<ElementList> GeoNamesParser::evaluate(const ElementList &elements, Context &context,
                                                    EvaluationContext &)
{
    // A place needs a "time" or an "in" beside it; most lines have neither.
    bool keyword = false;
    for (qsizetype i = 0; i < elements.count() && !keyword; ++i) {
        // Both keywords are attributes: plain pieces are neither.
        if (!elements[i].value().isEmpty())
            keyword = m_time.matchesAt(elements, i) || m_in.matchesAt(elements, i);
    }
    if (!keyword)
        return elements;
    QList<qsizetype> places = placesBesideConvertedTimes(elements);
    const MatchList matches = m_matcher.findMatches(elements);
    const reading::GivesMoment givesMoment = [this](const QString &function) {
        return m_functions.givesMoment(function);
    };
    const auto valuesBefore = [&elements](qsizetype in) {
        return std::span(elements.elements().constData(), static_cast<size_t>(in)) |
               std::views::transform(&Element::value);
    };
    for (const Match &match : matches) {
        const std::optional<ElementRange> textRange = match.firstRange(QStringLiteral("text"));
        if (!textRange)
            continue;
        // After "in" a word is a place only where the line converts a moment ("100 km/h in mph").
        const qsizetype in = match.range().location;
        if (in != textRange->location &&
            reading::targetWordAfter(valuesBefore(in), givesMoment) != reading::TargetWord::Place)
            continue;
        places.append(textRange->location);
    }
    // Most lines with a keyword convert units ("5 km in miles"): no place, nothing to change.
    if (places.isEmpty())
        return elements;
    MutableElementList result(elements);
    std::sort(places.begin(), places.end());
    places.erase(std::unique(places.begin(), places.end()), places.end());
    // Every place is asked for, so that all are looked up together; the refusal names the first
    // one whose zone is not known, which was looked up with the others.
    std::optional<QString> unknown;
    for (qsizetype m = places.size() - 1; m >= 0; --m) {
        const qsizetype index = places.at(m);
        const QString text = elements[index].attributedText().compoundString();
        const QString place = text.trimmed();
        context.addDependencyOn(Context::geoNamePrefix + place, {}, QString());

        const std::optional<QString> identifier = context.geoName(place);
        // The identifier comes from the service (or a script): one the platform does not know
        // refuses the line like an unknown place, rather than giving a zone that is no zone.
        const std::optional<QTimeZone> zone =
            identifier ? GeoNamesManager::timeZone(*identifier) : std::nullopt;
        if (!zone) {
            unknown = place;
            continue;
        }
        result.set(index, Element(Value::fromTimeZone(*zone),
                                  AttributedText(text, AttributedText::unitAttributeName)));
    }
    if (unknown)
        return ElementList({Element(refused(Refusal::UnknownPlace, {*unknown}), elements.attributedText())});
    return result;
}

} // namespace zalt
