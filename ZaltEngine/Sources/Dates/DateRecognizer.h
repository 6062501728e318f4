#pragma once

#include "ZaltEngine/TextRange.h"
#include "ZaltEngine/Value.h"

#include <QHash>
#include <QList>
#include <QLocale>
#include <QString>

#include <array>
#include <atomic>
#include <memory>
#include <mutex>

namespace platform {
class Clock;
}

namespace zalt {

// One date found in a text: the UTF-16 stretch [range.location, range.end()) that writes it, the
// instant it stands for, and whether it names a time of day (a day alone stands at its noon).
struct RecognizedDate {
    TextRange range;
    Date date;
    bool timeOfDay = false;
    bool operator==(const RecognizedDate &) const = default;
};

// Finds the dates and times written in a text. Used by the date extractor; an interface so that
// tests can hand the extractor stretches of their own.
class DateDetector {
public:
    virtual ~DateDetector() = default;
    // The dates in `text`, in text order, never overlapping.
    virtual QList<RecognizedDate> detect(const QString &text) const = 0;
};

// The engine's date recogniser. It reads, in any capitalisation:
// - times: "10:30", "10:30:15", "15:45", "10:30 am", "10:30pm", "3pm", "3 PM", "3 p.m.", "noon",
//   "midnight" (the coming one: 00:00 of the next day, unless a day is given);
// - month-name dates with an optional year and time: "March 5", "5 March 2024", "Mar 5, 2024",
//   "March 5th at 3pm", "5th of March", "5. März", "5 Mar 2024 10:30", "March 2024" (its first
//   day);
// - numeric dates in the order of the locale's short date style ("3/5/2024", "3/5", "3/5/24"
//   in the United States, "5/3/2024" in Britain, "5.3.2024" where "." separates; a "." date
//   needs its year, so that "5.3" stays a number), and ISO dates ("2024-03-05") everywhere;
// - weekdays: "Friday" (the next Friday, today when it is one), "next Friday" (the next Friday
//   after today), "last Friday", "this Friday", with a time ("Friday at 3pm"), before a date
//   ("Fri, March 5": the date counts); abbreviations ("Fri") only with "next", "last", "this",
//   a date or a time;
// - a time before a date: "3pm on Friday", "10:30 March 5";
// - a time followed by a zone abbreviation, "UTC" or "GMT" ("3pm PST"): read on that zone's
//   clock instead of the clock's zone, the zone being part of the stretch.
// Month and weekday names are English and, for another language, the locale's own names.
// Words the function table owns ("today", "tomorrow", "yesterday", "time") are left alone.
//
// Dates are read in the clock's time zone; a missing day is the clock's current day, a missing
// year the current year, and a date written without a time of day is 12:00 (noon) of that day.
// A stretch must stand apart from the letters and digits around it ("10:30h", "x3pm" and
// "1:10:30:5" give nothing). The locale's own names and its numeric order are read from ICU once,
// by the first text worth reading (or the first question about the order), not at construction:
// loading ICU's date data is work that most documents, which hold no date, never need.
// Immutable otherwise; detect() may run on any thread.
class DateRecognizer final : public DateDetector {
public:
    DateRecognizer(const QLocale &locale, std::shared_ptr<const platform::Clock> clock);

    QList<RecognizedDate> detect(const QString &text) const override;

    // The order of day, month and year in numeric dates, and the separator besides "/".
    enum class NumericOrder { MonthDayYear, DayMonthYear, YearMonthDay };
    NumericOrder numericOrder() const
    {
        readLocale();
        return m_order;
    }
    QChar numericSeparator() const
    {
        readLocale();
        return m_separator;
    }

    struct Weekday {
        int dayOfWeek = 0; // 1 = Monday ... 7 = Sunday
        bool abbreviated = false;
    };

private:
    // Names by lower-case ASCII first letter and length (63 for longer): a word of ASCII letters
    // whose first letter and length no name has is none of them.
    struct NameStarts {
        std::array<quint64, 128> starts{};
        void add(const QString &name);
        // False only when `word` (as written) lower-cased is none of the names added.
        bool mayHold(QStringView word) const;
    };

    // Adds the locale's names and reads its numeric order, once.
    void readLocale() const;
    void readLocaleOnce() const;
    // False only when no reading can begin in `text` (after readLocale()).
    bool mayHoldReading(const QString &text) const;

    const QByteArray m_localeName; // ICU's name of the locale
    const bool m_english;
    const QChar m_decimalPoint; // the locale's, which makes a number before a digit no day
    std::shared_ptr<const platform::Clock> m_clock;
    mutable std::once_flag m_localeRead;
    mutable std::atomic<bool> m_localeReady = false;
    // The English names from construction; the locale's added and the order read by readLocale().
    mutable QHash<QString, int> m_months; // lower-cased name or abbreviation -> 1..12
    mutable QHash<QString, Weekday> m_weekdays;
    mutable NumericOrder m_order = NumericOrder::MonthDayYear;
    mutable QChar m_separator = u'/';
    // What the first look at a text checks its words against, made by readLocale().
    mutable NameStarts m_beginningNames; // months, weekdays and the other words that begin a reading
    mutable NameStarts m_followingNames; // months and the words that follow a number beginning one
    mutable NameStarts m_monthNames;
};

} // namespace zalt
