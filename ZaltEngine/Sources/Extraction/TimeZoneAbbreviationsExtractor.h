#pragma once

#include "Extractor.h"
#include "PhraseDetector.h"

#include <QTimeZone>

#include <memory>

namespace zalt {

class StringExtractor;
class StringRangeDetector;

// Time-zone abbreviations ("PST", "cet"): one "unit" piece per abbreviation of the table
// (TimeZoneAbbreviations), found as a whole word in any capitalisation, whose value holds only
// "time_zone". "GMT" is left to the function of that name. The phrases are registered once, in
// the constructor. Runs on the evaluating thread.
class TimeZoneAbbreviationsExtractor final : public Extractor {
public:
    TimeZoneAbbreviationsExtractor(StringRangeDetector &stringRangeDetector,
                                   StringExtractor &stringExtractor);

    const PhraseDetector<QTimeZone> &detector() const { return m_detector; }

    QList<Extraction> extract(const QString &string, Context &context) override;

private:
    StringRangeDetector &m_stringRangeDetector;
    StringExtractor &m_stringExtractor;
    PhraseDetector<QTimeZone> m_detector;
};

} // namespace zalt
