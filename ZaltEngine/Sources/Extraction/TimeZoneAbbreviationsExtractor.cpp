#include "TimeZoneAbbreviationsExtractor.h"

#include "StringExtractor.h"
#include "TimeZoneAbbreviations.h"

namespace zalt {

TimeZoneAbbreviationsExtractor::TimeZoneAbbreviationsExtractor(StringRangeDetector &stringRangeDetector,
                                                               StringExtractor &stringExtractor)
    : m_stringRangeDetector(stringRangeDetector), m_stringExtractor(stringExtractor),
      m_detector(stringRangeDetector)
{
    const std::span<const TimeZoneAbbreviations::Entry> entries = TimeZoneAbbreviations::entries();
    m_zones.resize(entries.size());
    for (int index = 0; index < static_cast<int>(entries.size()); ++index) {
        if (qstrcmp(entries[index].zoneId, "GMT") != 0)
            m_detector.add(QString::fromLatin1(entries[index].abbreviation).toLower(), index, true);
    }
}

QList<Extraction> TimeZoneAbbreviationsExtractor::extract(const QString &string, Context &)
{
    QList<Extraction> extractions;
    const QList<PhraseMatch<int>> matches = m_detector.detect(string);
    for (const PhraseMatch<int> &match : matches) {
        std::optional<std::optional<QTimeZone>> &zone = m_zones[match.object];
        if (!zone)
            zone = TimeZoneAbbreviations::timeZone(
                QString::fromLatin1(TimeZoneAbbreviations::entries()[match.object].abbreviation));
        if (!*zone)
            continue;
        const TextRange range = match.range.toTextRange();
        extractions.append(Extraction(
            range, 0, 0,
            Element(Value::fromTimeZone(**zone), AttributedText(StringExtractor::pieceText(string, range),
                                                                AttributedText::unitAttributeName))));
    }
    return extractions;
}

} // namespace zalt
