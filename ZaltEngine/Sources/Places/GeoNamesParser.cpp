#include "GeoNamesParser.h"

namespace zalt {

std::optional<QTimeZone> GeoNamesParser::timeZone(const QString &identifier)
{
    if (identifier.trimmed().isEmpty())
        return std::nullopt;
    QTimeZone zone(identifier.toUtf8());
    if (!zone.isValid())
        return std::nullopt;
    return zone;
}

std::optional<QString> Context::geoName(const QString &place) const
{
    const IsEquatable identifier = value(GeoNamesParser::keyPrefix + place);
    if (const QString *text = identifier.string())
        return *text;
    return std::nullopt;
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
    MutableElementList result(elements);
    const MatchList matches = m_matcher.findMatches(elements);
    for (qsizetype m = matches.size() - 1; m >= 0; --m) {
        const std::optional<ElementRange> textRange = matches.at(m).firstRange(QStringLiteral("text"));
        if (!textRange)
            continue;
        const qsizetype index = textRange->location;
        const QString text = elements[index].attributedText().compoundString();
        const QString place = text.trimmed();
        context.addDependencyOn(keyPrefix + place, {}, QString());

        const std::optional<QString> identifier = context.geoName(place);
        // The identifier comes from the service (or a script): one the platform does not know
        // leaves the line an error like an unknown place, rather than a zone that is no zone.
        const std::optional<QTimeZone> zone = identifier ? timeZone(*identifier) : std::nullopt;
        if (!zone)
            return ElementList({Element(Value::fromError(QString()), elements.attributedText())});
        result.set(index, Element(Value::fromTimeZone(*zone),
                                  AttributedText(text, AttributedText::unitAttributeName)));
    }
    return result;
}

} // namespace zalt
