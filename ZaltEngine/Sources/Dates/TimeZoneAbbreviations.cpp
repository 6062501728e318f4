/*
 * Maps typed time-zone abbreviations to zones through one fixed table of abbreviation and zone-id
 * pairs, which entries() exposes as it stands and timeZone() scans in order. The lookup ignores
 * case, so the table's upper-case spelling also matches "est" or "Est", and only the matching
 * entry's zone id is turned into a QTimeZone.
 */
#include "Dates/TimeZoneAbbreviations.h"

namespace zalt {

namespace {

// Each abbreviation appears once, so the order of the table does not change what timeZone() finds;
// several abbreviations may share one zone id.
constexpr TimeZoneAbbreviations::Entry kEntries[] = {
    // Universal
    {"UTC", "UTC"},
    {"GMT", "GMT"},
    // North America
    {"EST", "America/New_York"},
    {"EDT", "America/New_York"},
    {"CST", "America/Chicago"},
    {"CDT", "America/Chicago"},
    {"MST", "America/Denver"},
    {"MDT", "America/Denver"},
    {"PST", "America/Los_Angeles"},
    {"PDT", "America/Los_Angeles"},
    {"AKST", "America/Anchorage"},
    {"AKDT", "America/Anchorage"},
    {"HST", "Pacific/Honolulu"},
    {"AST", "America/Halifax"},
    {"ADT", "America/Halifax"},
    {"NST", "America/St_Johns"},
    {"NDT", "America/St_Johns"},
    // South America
    {"BRT", "America/Sao_Paulo"},
    {"CLT", "America/Santiago"},
    // Europe
    {"BST", "Europe/London"},
    {"CET", "Europe/Paris"},
    {"CEST", "Europe/Paris"},
    {"EET", "Europe/Athens"},
    {"EEST", "Europe/Athens"},
    {"MSK", "Europe/Moscow"},
    {"TRT", "Europe/Istanbul"},
    // Africa
    {"WAT", "Africa/Lagos"},
    {"SAST", "Africa/Johannesburg"},
    // Asia
    {"GST", "Asia/Dubai"},
    {"IRST", "Asia/Tehran"},
    {"PKT", "Asia/Karachi"},
    {"IST", "Asia/Kolkata"},
    {"ICT", "Asia/Bangkok"},
    {"WIB", "Asia/Jakarta"},
    {"SGT", "Asia/Singapore"},
    {"PHT", "Asia/Manila"},
    {"HKT", "Asia/Hong_Kong"},
    {"KST", "Asia/Seoul"},
    {"JST", "Asia/Tokyo"},
    // Oceania
    {"AWST", "Australia/Perth"},
    {"ACST", "Australia/Adelaide"},
    {"ACDT", "Australia/Adelaide"},
    {"AEST", "Australia/Sydney"},
    {"AEDT", "Australia/Sydney"},
    {"NZST", "Pacific/Auckland"},
    {"NZDT", "Pacific/Auckland"},
};

} // namespace

// A view over the static table, valid for the life of the program.
std::span<const TimeZoneAbbreviations::Entry> TimeZoneAbbreviations::entries()
{
    return kEntries;
}

std::optional<QTimeZone> TimeZoneAbbreviations::timeZone(const QString &abbreviation)
{
    for (const Entry &entry : kEntries) {
        if (abbreviation.compare(QLatin1String(entry.abbreviation), Qt::CaseInsensitive) != 0)
            continue;
        // A zone id the system's time-zone database does not know gives an invalid zone.
        QTimeZone zone(entry.zoneId);
        // The search stops here with empty rather than trying later entries, since no other entry
        // holds this abbreviation.
        if (!zone.isValid())
            return std::nullopt;
        return zone;
    }
    // No entry matched.
    return std::nullopt;
}

} // namespace zalt
