#include "TimeZoneAbbreviationsExtractor.h"

#include "StringExtractor.h"
#include "TimeZoneAbbreviations.h"

namespace zalt {

TimeZoneAbbreviationsExtractor::TimeZoneAbbreviationsExtractor(StringRangeDetector &stringRangeDetector,
                                                               StringExtractor &stringExtractor)
    : m_stringRangeDetector(stringRangeDetector), m_stringExtractor(stringExtractor),
      m_detector(stringRangeDetector)
{
    for (const TimeZoneAbbreviations::Entry &entry : TimeZoneAbbreviations::entries()) {
        if (qstrcmp(entry.zoneId, "GMT") == 0)
            continue;
        const QString abbreviation = QString::fromLatin1(entry.abbreviation);
        if (const std::optional<QTimeZone> zone = TimeZoneAbbreviations::timeZone(abbreviation))
            m_detector.add(abbreviation.toLower(), *zone, true);
    }
}

QList<Extraction> TimeZoneAbbreviationsExtractor::extract(const QString &string, Context &)
{
    QList<Extraction> extractions;
    const QList<PhraseMatch<QTimeZone>> matches = m_detector.detect(string);
    for (const PhraseMatch<QTimeZone> &match : matches) {
        const TextRange range = match.range.toTextRange();
        extractions.append(Extraction(range, 0, 0,
                                      Element(Value::fromTimeZone(match.object),
                                              AttributedText(string.mid(range.location, range.length),
                                                             AttributedText::unitAttributeName))));
    }
    return extractions;
}

} // namespace zalt
