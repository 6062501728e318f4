#pragma once

#include "Core/PhraseDetector.h"
#include "Extraction/Extractor.h"

#include <QTimeZone>

#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zalt {

class StringExtractor;
class StringRangeDetector;

// Time-zone abbreviations ("PST", "cet"): one "unit" piece per abbreviation of the table
// (TimeZoneAbbreviations), found as a whole word in any capitalisation, whose value holds only
// "time_zone". "GMT" is left to the function of that name. The phrases are registered once, in
// the constructor; each zone is read from the system when first found (reading them all would
// cost every start), and an abbreviation whose zone the system does not know is never found.
// A zone's own name ("Europe/Berlin", "America/Argentina/Buenos_Aires") is its zone too, as the
// system knows it, written as it writes it: priority 16, above a word joined by its "/"
// (reading::hyphenJoinedWords()). Runs on any thread calculating a line, several at once.
class TimeZoneAbbreviationsExtractor final : public Extractor {
public:
    TimeZoneAbbreviationsExtractor(StringRangeDetector &stringRangeDetector,
                                   StringExtractor &stringExtractor);

    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    StringRangeDetector &m_stringRangeDetector;
    StringExtractor &m_stringExtractor;
    // Phrases by their index in the table, whose zones are read once each.
    PhraseDetector<int> m_detector;
    std::vector<std::optional<std::optional<QTimeZone>>> m_zones;
    std::mutex m_zonesMutex;
};

} // namespace zalt
