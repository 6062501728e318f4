#include "Extraction/TimeZoneAbbreviationsExtractor.h"

#include "Dates/TimeZoneAbbreviations.h"
#include "Extraction/StringExtractor.h"

namespace zalt {

namespace {

// The time zone (the detail) for the stretch as written.
class TimeZonePiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override
    {
        return Element(Value::fromTimeZone(*detail.timeZone()),
                       AttributedText(line, range, AttributedText::unitAttributeName));
    }
};
const TimeZonePiece timeZonePiece;

} // namespace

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

void TimeZoneAbbreviationsExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    const QList<PhraseMatch<int>> matches = m_detector.detect(string);
    for (const PhraseMatch<int> &match : matches) {
        // Read once, by whichever thread finds the abbreviation first: a run's own lines and
        // those calculated ahead of it are found at once.
        std::optional<QTimeZone> found;
        {
            const std::lock_guard lock(m_zonesMutex);
            std::optional<std::optional<QTimeZone>> &zone = m_zones[match.object];
            if (!zone)
                zone = TimeZoneAbbreviations::timeZone(
                    QString::fromLatin1(TimeZoneAbbreviations::entries()[match.object].abbreviation));
            found = *zone;
        }
        if (!found)
            continue;
        proposals.emplaceBack(match.range.toTextRange(), 0, 0, string, timeZonePiece, *found);
    }
}

} // namespace zalt
