#pragma once

#include <QString>
#include <QTimeZone>

#include <optional>
#include <span>

namespace zalt {

// The time-zone abbreviations a user types, each with the IANA zone it stands for. A zone that
// keeps daylight-saving time is named by its place, so "EST" and "EDT" both read the time of New
// York as it is on the day in question.
//
// Left out on purpose: abbreviations that are common English words once lower-cased ("CAT",
// "EAT", "ART", "PET", "COT", "WET", "WEST"), since lines are matched in any capitalisation and
// "5 cat food" must stay plain text.
class TimeZoneAbbreviations {
public:
    struct Entry {
        const char *abbreviation; // upper case
        const char *zoneId;       // IANA identifier
    };

    static std::span<const Entry> entries();
    // The zone of an abbreviation in any capitalisation; empty when the table has none, or when
    // the system does not know its zone.
    static std::optional<QTimeZone> timeZone(const QString &abbreviation);
};

} // namespace zalt
