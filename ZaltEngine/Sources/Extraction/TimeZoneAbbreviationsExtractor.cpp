/*
 * Finds time zones in a line in two ways: abbreviations from the table, through a phrase detector
 * filled in the constructor, and zone names of the "Area/Location" shape, scanned around each "/".
 * An abbreviation's zone is looked up only when a line first holds it, under a mutex, and kept in
 * m_zones, so threads calculating at once share one lookup; a failed lookup is kept too, and its
 * abbreviation is skipped. Both kinds become pieces made by one element maker that takes the zone
 * from the proposal's detail.
 */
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
        // The detail is the QTimeZone that each proposal below passes, so timeZone() is set
        // whenever this maker is used.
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
    // Sized to the whole table, GMT's entries included, so match.object indexes it directly; every
    // slot starts unset, meaning not looked up yet.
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
            // An unset outer optional means no lookup yet; an empty inner one means the system
            // does not know the zone, which is kept so that it is not asked again.
            std::optional<std::optional<QTimeZone>> &zone = m_zones[match.object];
            if (!zone)
                zone = TimeZoneAbbreviations::timeZone(
                    QString::fromLatin1(TimeZoneAbbreviations::entries()[match.object].abbreviation));
            // Copied out so that the lock is released before the proposal is built.
            found = *zone;
        }
        if (!found)
            continue;
        proposals.emplaceBack(match.range.toTextRange(), 0, 0, string, timeZonePiece, *found);
    }
    // Zone names: "Area/Location", a word of letters, "_", "-" and "+" on each side of a "/".
    const auto isNameCharacter = [](QChar c) {
        return (c.unicode() < 0x80 && c.isLetterOrNumber()) || c == u'_' || c == u'-' || c == u'+';
    };
    // The search continues from the last slash, and the loop ends when indexOf gives -1; a "/" at
    // position 0 also ends it.
    for (qsizetype slash = string.indexOf(u'/'); slash > 0; slash = string.indexOf(u'/', slash + 1)) {
        // A letter must stand on each side of the slash, so "5/3" and "km/ h" are skipped.
        if (!string.at(slash - 1).isLetter() || slash + 1 >= string.size() ||
            !string.at(slash + 1).isLetter())
            continue;
        qsizetype start = slash;
        while (start > 0 && isNameCharacter(string.at(start - 1)))
            --start;
        qsizetype end = slash + 1;
        // Further slashes stay in the name, so "America/Argentina/Buenos_Aires" is one stretch.
        while (end < string.size() && (isNameCharacter(string.at(end)) || string.at(end) == u'/'))
            ++end;
        // The name must open the line or follow a space or "(", and must start with an upper-case
        // letter: "europe/Berlin" is skipped.
        if ((start > 0 && !string.at(start - 1).isSpace() && string.at(start - 1) != u'(') ||
            !string.at(start).isUpper())
            continue;
        // The name's characters are ASCII letters, digits, "_", "-", "+" and "/", so the Latin-1
        // form loses nothing.
        const QByteArray name = string.mid(start, end - start).toLatin1();
        if (!QTimeZone::isTimeZoneIdAvailable(name))
            continue;
        proposals.emplaceBack(TextRange{start, end - start}, 16, 0, string, timeZonePiece, QTimeZone(name));
        // Moves past the name, so slashes inside it are not scanned again.
        slash = end;
    }
}

} // namespace zalt
