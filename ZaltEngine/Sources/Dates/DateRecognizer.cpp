/*
 * Finds dates and times written in a line of text and turns each into an instant, with the range
 * of text it covers. detect() rejects a line in steps of rising cost: first a test for any letter
 * or digit, then mayHoldReading()'s allocation-free glance at the tokens, then tokenize() with
 * mayBegin() on the real tokens. Only after these does it ask the clock and build a Parser. The
 * locale's month and weekday names, numeric date order and separator are read once, on the first
 * line that gets that far. At each token, the Parser lists every reading that starts there and the
 * longest that may end there wins; scanning then resumes after it.
 */
#include "Dates/DateRecognizer.h"

#include "Dates/DateCalendar.h"
#include "Dates/TimeZoneAbbreviations.h"
#include "Platform/Clock.h"

#include <QVarLengthArray>

#include <unicode/datefmt.h>
#include <unicode/dtfmtsym.h>
#include <unicode/smpdtfmt.h>

#include <algorithm>
#include <memory>
#include <optional>

namespace zalt {

namespace {

QString fromIcu(const icu::UnicodeString &text)
{
    // ICU and Qt both hold UTF-16 units, so the buffer is taken unit for unit. The length is
    // passed explicitly, so no terminator is needed.
    return QString(reinterpret_cast<const QChar *>(text.getBuffer()), text.length());
}

// ---- Tokens: runs of ASCII digits, runs of letters, single other characters; white space only
// separates them.

enum class Kind { Number, Word, Symbol };

// start and end are indexes into the text, with end one past the token's last unit. spaceBefore is
// true for the first token and for any token after white space.
struct Token {
    Kind kind = Kind::Symbol;
    qsizetype start = 0;
    qsizetype end = 0;
    bool spaceBefore = false;
    QString word;   // Word: lower-cased
    int value = -1; // Number: its value, -1 when it has more than nine digits
    int digits = 0; // Number: how many
    char16_t symbol = 0;
};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

bool isAsciiLowerCase(QStringView word)
{
    // An empty view counts as lower case. Every caller passes a word of at least one letter.
    return std::all_of(word.begin(), word.end(), [](QChar c) { return c >= u'a' && c <= u'z'; });
}

// Nearly every line is tokenized and found to hold no date: the tokens of a line of ordinary
// length live on the stack, and a word already in lower case is read in place (the tokens never
// outlive `text`), so that most lines cost no allocation.
using Tokens = QVarLengthArray<Token, 32>;

// One pass over the text. White space only sets the flag for the next token. A run of ASCII digits
// becomes a Number; a letter followed by letters or combining marks becomes a Word; any other unit
// becomes a one-unit Symbol.
Tokens tokenize(const QString &text)
{
    Tokens tokens;
    const qsizetype n = text.size();
    bool space = true;
    for (qsizetype i = 0; i < n;) {
        const QChar c = text.at(i);
        if (c.isSpace()) {
            space = true;
            ++i;
            continue;
        }
        Token token;
        token.start = i;
        token.spaceBefore = space;
        space = false;
        if (isAsciiDigit(c)) {
            qsizetype j = i;
            long long value = 0;
            while (j < n && isAsciiDigit(text.at(j))) {
                // Only the first nine digits are accumulated, so the value fits an int (at most
                // 999999999). A longer run still counts all its digits and gets -1; "20240115"
                // gives value 20240115 with 8 digits.
                if (j - i < 9)
                    value = value * 10 + (text.at(j).unicode() - u'0');
                ++j;
            }
            token.kind = Kind::Number;
            token.digits = static_cast<int>(j - i);
            token.value = token.digits <= 9 ? static_cast<int>(value) : -1;
            i = j;
        } else if (c.isLetter()) {
            qsizetype j = i + 1;
            // Marks keep a letter with a combining accent in one word. A word never starts with a
            // mark, so a lone mark becomes a Symbol.
            while (j < n && (text.at(j).isLetter() || text.at(j).isMark()))
                ++j;
            token.kind = Kind::Word;
            const QStringView word = QStringView(text).sliced(i, j - i);
            // "march" is used in place from the text's own units; "März" is copied and lowered to
            // "märz".
            token.word = isAsciiLowerCase(word) ? QString::fromRawData(word.data(), word.size())
                                                : word.toString().toLower();
            i = j;
        } else {
            token.kind = Kind::Symbol;
            token.symbol = c.unicode();
            ++i;
        }
        token.end = i;
        tokens.append(std::move(token));
    }
    return tokens;
}

// Defaults to noon. midnight marks a time written as the word "midnight", which detect() moves to
// the next day when no day is named.
struct TimeOfDay {
    int hour = 12;
    int minute = 0;
    int second = 0;
    bool midnight = false;
};

enum class Relative { None, This, Next, Last };

// One reading of the tokens from a start: where it ends, the day it names (none: today) and the
// time it names (none: noon).
struct Reading {
    // -1 means no reading; otherwise the index one past the reading's last token.
    qsizetype end = -1;
    std::optional<QDate> day;
    std::optional<TimeOfDay> time;
};

// Reads dates from the tokens of one line against the tables and locale rules it is given. It
// keeps references to the tokens and tables, so it must not outlive them. Each reader returns the
// index one past what it read, or -1 when nothing fits there. A reader writes its result through
// its reference parameter only on success.
class Parser {
public:
    Parser(const Tokens &tokens, const QHash<QString, int> &months,
           const QHash<QString, DateRecognizer::Weekday> &weekdays, DateRecognizer::NumericOrder order,
           QChar separator, QChar decimalPoint, QDate today)
        : m_tokens(tokens), m_months(months), m_weekdays(weekdays), m_order(order), m_separator(separator),
          m_decimalPoint(decimalPoint), m_today(today)
    {
    }

    // Every reading that starts at token i.
    QList<Reading> readings(qsizetype i) const
    {
        QList<Reading> found;
        // Each reading is listed both bare and, when a time follows, with that time. detect()
        // keeps the longest, so "March 5 at 3pm" wins over "March 5".
        const auto withTail = [&](Reading reading) {
            found.append(reading);
            TimeOfDay time;
            const qsizetype end = timeTail(reading.end, time);
            if (end > 0) {
                reading.end = end;
                reading.time = time;
                found.append(reading);
            }
        };

        // "next Friday", "last Fri"
        if (const Relative relative = relativeWord(i); relative != Relative::None) {
            DateRecognizer::Weekday weekday;
            const qsizetype end = weekdayAt(i + 1, true, weekday);
            // A relative word must be followed directly by a weekday, abbreviated or not: "next
            // Fri".
            if (end > 0)
                withTail({end, resolve(weekday.dayOfWeek, relative), std::nullopt});
        }
        // "Friday", "Fri, March 5", "Friday at 3pm"
        {
            DateRecognizer::Weekday weekday;
            const qsizetype end = weekdayAt(i, true, weekday);
            if (end > 0) {
                // The comma after a weekday is taken only when a date follows it. Without a date,
                // the reading ends at the weekday itself.
                const qsizetype afterComma = isSymbol(end, u',') ? end + 1 : end;
                QDate day;
                const qsizetype dateEnd = datePart(afterComma, day);
                if (dateEnd > 0)
                    withTail({dateEnd, day, std::nullopt});
                Reading alone{end, resolve(weekday.dayOfWeek, Relative::None), std::nullopt};
                // An abbreviated weekday alone gives no reading, so "sun" by itself is no date. It
                // counts only with a date after it (above) or a time after it (here).
                if (!weekday.abbreviated) {
                    withTail(alone);
                } else {
                    TimeOfDay time;
                    const qsizetype tailEnd = timeTail(end, time);
                    if (tailEnd > 0)
                        found.append({tailEnd, alone.day, time});
                }
            }
        }
        // "March 5", "5 March 2024 10:30", "3/5/2024"
        {
            QDate day;
            const qsizetype end = datePart(i, day);
            if (end > 0)
                withTail({end, day, std::nullopt});
        }
        // "10:30", "3pm on Friday", "10:30 March 5"
        {
            TimeOfDay time;
            const qsizetype end = clock(i, time);
            if (end > 0) {
                found.append({end, std::nullopt, time});
                // A time may be followed by an optional "on" and then a date, a weekday, or
                // "next"/"last"/"this" and a weekday: "3pm on next Friday".
                const qsizetype on = isWord(end, QStringLiteral("on")) ? end + 1 : end;
                QDate day;
                qsizetype dayEnd = datePart(on, day);
                // A weekday is tried only when no date fits after the time.
                if (dayEnd < 0) {
                    const Relative relative = relativeWord(on);
                    DateRecognizer::Weekday weekday;
                    dayEnd = weekdayAt(relative == Relative::None ? on : on + 1, true, weekday);
                    if (dayEnd > 0)
                        day = resolve(weekday.dayOfWeek, relative);
                }
                if (dayEnd > 0)
                    found.append({dayEnd, day, time});
            }
        }
        return found;
    }

    // Whether a stretch may begin at token i: not glued to a number, a word or a number's
    // punctuation before it. The digits after the locale's decimal point are a fraction's, no day
    // ("12,5 März" in German), as are those before it (mayEnd()).
    bool mayStart(qsizetype i) const
    {
        if (i == 0 || m_tokens[i].spaceBefore)
            return true;
        const Token &previous = m_tokens[i - 1];
        if (previous.kind != Kind::Symbol)
            return false;
        // A fraction is recognised only when a number sits glued on each side of the decimal
        // point. In "x,5", with a comma as the decimal point, the 5 may still start a reading.
        if (previous.symbol == m_decimalPoint.unicode() && m_tokens[i].kind == Kind::Number && i >= 2 &&
            !previous.spaceBefore && m_tokens[i - 2].kind == Kind::Number)
            return false;
        // Any other glued symbol lets a reading start, so "(March 5)" reads March 5.
        return previous.symbol != u'.' && previous.symbol != u':' && previous.symbol != u'/' &&
               previous.symbol != m_separator.unicode();
    }

    // Whether a stretch may end before token i: the same rule on the other side, except that a
    // full stop not followed by a digit ends a sentence. The locale's decimal point before a
    // digit makes the number before it a fraction, no day ("März 12,5" in German).
    bool mayEnd(qsizetype i) const
    {
        if (i >= m_tokens.size() || m_tokens[i].spaceBefore)
            return true;
        const Token &next = m_tokens[i];
        // A glued word, number, colon or slash means the text goes on, so in "March 5kg" no
        // reading ends before "kg".
        if (next.kind != Kind::Symbol || next.symbol == u':' || next.symbol == u'/')
            return false;
        // In "March 5. Then" a word follows the full stop, so the reading may end before it. In
        // "March 5.3" the glued 3 makes the 5 part of a number.
        if (next.symbol == u'.' || next.symbol == m_separator.unicode() ||
            next.symbol == m_decimalPoint.unicode())
            return !isNumber(i + 1, true);
        return true;
    }

private:
    // glued additionally requires the token to follow the one before it with no white space
    // between.
    bool isSymbol(qsizetype i, char16_t symbol, bool glued = false) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Kind::Symbol && m_tokens[i].symbol == symbol &&
               (!glued || !m_tokens[i].spaceBefore);
    }
    bool isWord(qsizetype i, const QString &word, bool glued = false) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Kind::Word && m_tokens[i].word == word &&
               (!glued || !m_tokens[i].spaceBefore);
    }
    bool isNumber(qsizetype i, bool glued = false) const
    {
        return i < m_tokens.size() && m_tokens[i].kind == Kind::Number &&
               (!glued || !m_tokens[i].spaceBefore);
    }

    Relative relativeWord(qsizetype i) const
    {
        if (i >= m_tokens.size() || m_tokens[i].kind != Kind::Word)
            return Relative::None;
        const QString &word = m_tokens[i].word;
        if (word == QLatin1String("next"))
            return Relative::Next;
        if (word == QLatin1String("last"))
            return Relative::Last;
        if (word == QLatin1String("this"))
            return Relative::This;
        return Relative::None;
    }

    // dayOfWeek runs from 1 = Monday to 7 = Sunday, as QDate gives it. None and This pick the next
    // occurrence from today on, today included. Next differs only on the same weekday, where it
    // skips a week. Last goes 1 to 7 days back. On a Wednesday (3), Friday (5) gives ahead = 2 for
    // None, This and Next alike, while Last gives (3-5+7)%7 = 5 days back.
    QDate resolve(int dayOfWeek, Relative relative) const
    {
        const int today = m_today.dayOfWeek();
        int ahead = (dayOfWeek - today + 7) % 7;
        if (relative == Relative::Next && ahead == 0)
            ahead = 7;
        if (relative == Relative::Last) {
            const int behind = (today - dayOfWeek + 7) % 7;
            ahead = -(behind == 0 ? 7 : behind);
        }
        return m_today.addDays(ahead);
    }

    qsizetype weekdayAt(qsizetype i, bool allowAbbreviation, DateRecognizer::Weekday &weekday) const
    {
        if (i >= m_tokens.size() || m_tokens[i].kind != Kind::Word)
            return -1;
        const auto found = m_weekdays.constFind(m_tokens[i].word);
        if (found == m_weekdays.cend() || (found->abbreviated && !allowAbbreviation))
            return -1;
        weekday = *found;
        // An abbreviated weekday takes a glued full stop into the reading ("Fri.").
        return found->abbreviated && isSymbol(i + 1, u'.', true) ? i + 2 : i + 1;
    }

    // "am", "PM", "a.m.", "p.m"
    qsizetype meridiem(qsizetype i, bool &pm) const
    {
        if (i >= m_tokens.size() || m_tokens[i].kind != Kind::Word)
            return -1;
        const QString &word = m_tokens[i].word;
        if (word == QLatin1String("am") || word == QLatin1String("pm")) {
            pm = word == QLatin1String("pm");
            return i + 1;
        }
        // "a.m." arrives as the tokens a . m, each glued to the one before; the final full stop is
        // optional.
        if ((word == QLatin1String("a") || word == QLatin1String("p")) && isSymbol(i + 1, u'.', true) &&
            isWord(i + 2, QStringLiteral("m"), true)) {
            pm = word == QLatin1String("p");
            return isSymbol(i + 3, u'.', true) ? i + 4 : i + 3;
        }
        return -1;
    }

    static bool applyMeridiem(TimeOfDay &time, bool pm)
    {
        // Only hours 1 to 12 take am/pm: 12am gives 0, 12pm gives 12 and 3pm gives 15. "15pm" is
        // refused.
        if (time.hour < 1 || time.hour > 12)
            return false;
        time.hour = time.hour % 12 + (pm ? 12 : 0);
        return true;
    }

    // A time of day: "10:30", "10:30:15", "10:30 am", "3pm", "noon", "midnight".
    qsizetype clock(qsizetype i, TimeOfDay &time) const
    {
        if (i >= m_tokens.size())
            return -1;
        const Token &first = m_tokens[i];
        if (first.kind == Kind::Word) {
            if (first.word == QLatin1String("noon")) {
                time = TimeOfDay{12, 0, 0, false};
                return i + 1;
            }
            if (first.word == QLatin1String("midnight")) {
                time = TimeOfDay{0, 0, 0, true};
                return i + 1;
            }
            return -1;
        }
        // Only a one- or two-digit hour can start a time, so a year never does.
        if (first.kind != Kind::Number || first.digits > 2)
            return -1;
        bool pm = false;
        // Minutes and seconds need exactly two digits, so "10:5" is no time.
        if (isSymbol(i + 1, u':', true) && isNumber(i + 2, true) && m_tokens[i + 2].digits == 2) {
            TimeOfDay parsed{first.value, m_tokens[i + 2].value, 0, false};
            qsizetype end = i + 3;
            if (isSymbol(end, u':', true) && isNumber(end + 1, true) && m_tokens[end + 1].digits == 2) {
                parsed.second = m_tokens[end + 1].value;
                end += 2;
            }
            if (parsed.hour > 23 || parsed.minute > 59 || parsed.second > 59)
                return -1;
            const qsizetype meridiemEnd = meridiem(end, pm);
            // With a colon, am/pm is optional. When it doesn't fit the hour ("13:00 pm"), the time
            // stays as read and the am/pm word is left outside the reading.
            if (meridiemEnd > 0 && applyMeridiem(parsed, pm))
                end = meridiemEnd;
            time = parsed;
            return end;
        }
        // Without a colon, an am/pm word is required, so a bare "3" is no time. The word may be
        // glued ("3pm") or spaced ("3 pm").
        const qsizetype meridiemEnd = meridiem(i + 1, pm);
        TimeOfDay parsed{first.value, 0, 0, false};
        if (meridiemEnd < 0 || !applyMeridiem(parsed, pm))
            return -1;
        time = parsed;
        return meridiemEnd;
    }

    // A time after a date: ", at 3pm", "at 10:30", " 10:30".
    qsizetype timeTail(qsizetype i, TimeOfDay &time) const
    {
        // The comma and the "at" or "@" are each optional, and spacing is not checked. The result
        // is -1 unless a clock reading follows them.
        qsizetype j = i;
        if (isSymbol(j, u','))
            ++j;
        if (isWord(j, QStringLiteral("at")) || isSymbol(j, u'@'))
            ++j;
        return clock(j, time);
    }

    qsizetype dayNumber(qsizetype i, int &day) const
    {
        // Up to two digits, from 1 to 31; whether the day exists in its month is left to
        // makeDay(). An ordinal suffix st, nd, rd or th is taken only when glued, as in "5th".
        if (!isNumber(i) || m_tokens[i].digits > 2 || m_tokens[i].value < 1 || m_tokens[i].value > 31)
            return -1;
        day = m_tokens[i].value;
        if (i + 1 < m_tokens.size() && !m_tokens[i + 1].spaceBefore && m_tokens[i + 1].kind == Kind::Word) {
            const QString &suffix = m_tokens[i + 1].word;
            if (suffix == QLatin1String("st") || suffix == QLatin1String("nd") ||
                suffix == QLatin1String("rd") || suffix == QLatin1String("th"))
                return i + 2;
        }
        return i + 1;
    }

    qsizetype monthName(qsizetype i, int &month) const
    {
        if (i >= m_tokens.size() || m_tokens[i].kind != Kind::Word)
            return -1;
        const auto found = m_months.constFind(m_tokens[i].word);
        if (found == m_months.cend())
            return -1;
        month = *found;
        // A glued full stop after a month name is taken into the reading ("Sept."), except when a
        // number is glued right after it.
        return isSymbol(i + 1, u'.', true) && !isNumber(i + 2, true) ? i + 2 : i + 1;
    }

    qsizetype fullYear(qsizetype i, int &year) const
    {
        // Exactly four digits with a value of at least 1000.
        if (!isNumber(i) || m_tokens[i].digits != 4 || m_tokens[i].value < 1000)
            return -1;
        year = m_tokens[i].value;
        return i + 1;
    }

    // An optional year after a day and month: " 2024", ", 2024".
    qsizetype optionalYear(qsizetype i, int &year) const
    {
        // When no year follows, it returns i and leaves year untouched, so the caller's current
        // year stands.
        const qsizetype end = fullYear(isSymbol(i, u',') ? i + 1 : i, year);
        return end > 0 ? end : i;
    }

    // QDate::isValid refuses days past the month's end, so "February 30" gives no reading. It also
    // refuses the -1 fields that numericDate() passes for numbers of the wrong length.
    static bool makeDay(int year, int month, int day, QDate &result)
    {
        if (!QDate::isValid(year, month, day))
            return false;
        result = QDate(year, month, day);
        return true;
    }

    // A day: "March 5", "March 5th, 2024", "March 2024", "5 March", "5th of March 2024",
    // "5. März", "3/5/2024"; the longest that fits.
    qsizetype datePart(qsizetype i, QDate &result) const
    {
        // Every form is tried, and consider() keeps the longest valid one. On equal ends, the
        // first one found stays.
        qsizetype best = -1;
        const auto consider = [&](qsizetype end, int year, int month, int day) {
            QDate date;
            if (end > best && makeDay(year, month, day, date)) {
                best = end;
                result = date;
            }
        };
        int month = 0;
        int day = 0;
        int year = m_today.year();
        if (const qsizetype end = monthName(i, month); end > 0) {
            if (const qsizetype dayEnd = dayNumber(end, day); dayEnd > 0) {
                year = m_today.year();
                const qsizetype yearEnd = optionalYear(dayEnd, year);
                consider(yearEnd, year, month, day);
            }
            // A month with a year and no day ("March 2024") stands for the first of that month.
            if (const qsizetype yearEnd = fullYear(end, year); yearEnd > 0)
                consider(yearEnd, year, month, 1);
        }
        if (const qsizetype end = dayNumber(i, day); end > 0) {
            // "5th of March"; "5. März", where a full stop marks the ordinal.
            const qsizetype monthStart =
                isWord(end, QStringLiteral("of")) || isSymbol(end, u'.', true) ? end + 1 : end;
            if (const qsizetype monthEnd = monthName(monthStart, month); monthEnd > 0) {
                // Reset because the month-and-year form above may already have written a year.
                year = m_today.year();
                const qsizetype yearEnd = optionalYear(monthEnd, year);
                consider(yearEnd, year, month, day);
            }
        }
        numericDate(i, consider);
        return best;
    }

    template <typename Consider> void numericDate(qsizetype i, const Consider &consider) const
    {
        if (!isNumber(i) || m_tokens[i].digits > 4)
            return;
        // ISO 8601, "2026-01-15", in every locale.
        if (m_tokens[i].digits == 4 && isSymbol(i + 1, u'-', true) && isNumber(i + 2, true) &&
            m_tokens[i + 2].digits <= 2 && isSymbol(i + 3, u'-', true) && isNumber(i + 4, true) &&
            m_tokens[i + 4].digits <= 2) {
            // The ISO form returns here even when its numbers make no valid day; no other order is
            // tried for it.
            consider(i + 5, m_tokens[i].value, m_tokens[i + 2].value, m_tokens[i + 4].value);
            return;
        }
        char16_t separator = 0;
        if (isSymbol(i + 1, u'/', true))
            separator = u'/';
        else if (isSymbol(i + 1, m_separator.unicode(), true))
            separator = m_separator.unicode();
        if (!separator || !isNumber(i + 2, true) || m_tokens[i + 2].digits > 4)
            return;
        const bool three =
            isSymbol(i + 3, separator, true) && isNumber(i + 4, true) && m_tokens[i + 4].digits <= 4;
        if (!three && separator != u'/')
            return; // "5.3" is a number
        const Token &a = m_tokens[i];
        const Token &b = m_tokens[i + 2];
        // A day or month takes at most two digits and a year exactly two or four. A two-digit year
        // falls in 2000–2099, so "3/5/24" gives 2024. Any other length gives -1, which makeDay()
        // refuses.
        const auto dayOrMonth = [](const Token &t) { return t.digits <= 2 ? t.value : -1; };
        const auto yearOf = [](const Token &t) {
            return t.digits == 4 ? t.value : t.digits == 2 ? 2000 + t.value : -1;
        };
        if (!three) {
            // Two numbers with a slash name a day and month of the current year. Only DayMonthYear
            // locales read the day first; YearMonthDay locales read month first, so "3/5" is March
            // 5 there.
            if (m_order == DateRecognizer::NumericOrder::DayMonthYear)
                consider(i + 3, m_today.year(), dayOrMonth(b), dayOrMonth(a));
            else
                consider(i + 3, m_today.year(), dayOrMonth(a), dayOrMonth(b));
            return;
        }
        const Token &c = m_tokens[i + 4];
        // "3/5/2024" is 3 May 2024 with DayMonthYear and March 5 with MonthDayYear. YearMonthDay
        // wants the four-digit year first: "2024/3/5".
        switch (m_order) {
        case DateRecognizer::NumericOrder::MonthDayYear:
            consider(i + 5, yearOf(c), dayOrMonth(a), dayOrMonth(b));
            break;
        case DateRecognizer::NumericOrder::DayMonthYear:
            consider(i + 5, yearOf(c), dayOrMonth(b), dayOrMonth(a));
            break;
        case DateRecognizer::NumericOrder::YearMonthDay:
            consider(i + 5, yearOf(a), dayOrMonth(b), dayOrMonth(c));
            break;
        }
    }

    const Tokens &m_tokens;
    const QHash<QString, int> &m_months;
    const QHash<QString, DateRecognizer::Weekday> &m_weekdays;
    DateRecognizer::NumericOrder m_order;
    QChar m_separator;
    QChar m_decimalPoint;
    QDate m_today;
};

// The words besides month and weekday names that may begin a reading.
const QStringList &beginningWords()
{
    static const QStringList words{QStringLiteral("noon"), QStringLiteral("midnight"), QStringLiteral("next"),
                                   QStringLiteral("last"), QStringLiteral("this")};
    return words;
}

// The words besides month names that may follow a number that begins a reading.
const QStringList &followingWords()
{
    static const QStringList words{QStringLiteral("am"), QStringLiteral("pm"), QStringLiteral("a"),
                                   QStringLiteral("p"),  QStringLiteral("st"), QStringLiteral("nd"),
                                   QStringLiteral("rd"), QStringLiteral("th"), QStringLiteral("of")};
    return words;
}

// Whether some reading could start at token i: a cheap look at the token and the one after it,
// so that most lines are passed over without asking the clock anything.
bool mayBegin(const Tokens &tokens, qsizetype i, const QHash<QString, int> &months,
              const QHash<QString, DateRecognizer::Weekday> &weekdays, QChar separator)
{
    // Passes every token that a Parser reading can start with. A word must be a month, a weekday
    // or one of the beginning words. A number must be followed by a glued colon, slash or
    // separator, a hyphen after four digits, "." and a month, or a spaced or glued suffix, am/pm
    // word or month.
    const Token &token = tokens[i];
    if (token.kind == Kind::Word)
        return months.contains(token.word) || weekdays.contains(token.word) ||
               beginningWords().contains(token.word);
    if (token.kind != Kind::Number || token.digits > 4 || i + 1 >= tokens.size())
        return false;
    const Token &next = tokens[i + 1];
    if (next.kind == Kind::Symbol && !next.spaceBefore) {
        if (next.symbol == u':' || next.symbol == u'/' || next.symbol == separator.unicode())
            return true;
        if (next.symbol == u'-' && token.digits == 4)
            return true;
        // The "5. März" form: a number, a glued full stop, then a month name.
        return next.symbol == u'.' && i + 2 < tokens.size() && tokens[i + 2].kind == Kind::Word &&
               months.contains(tokens[i + 2].word);
    }
    if (next.kind != Kind::Word)
        return false;
    return followingWords().contains(next.word) || months.contains(next.word);
}

// ---- The first look: whether any reading may begin in a text, read without making a string.
//
// Nearly every line holds no date. The same tokens as tokenize() gives, but each a few numbers
// only, and mayBegin()'s question asked of them; a word is looked up only when a name of the
// kind asked for has its first letter and length.

// One token as tokenize() would make it, without its word.
struct Glance {
    qsizetype start = 0;
    qsizetype end = 0;
    Kind kind = Kind::Symbol;
    bool spaceBefore = false;
    char16_t symbol = 0;
    // digits is set for numbers only; a word keeps no text, only its range in the text.
    qsizetype digits = 0;
};

enum class Unit : quint8 { Other, Space, Digit, Letter };

// ASCII units by what tokenize() takes them for; the others are asked of QChar.
constexpr std::array<Unit, 0x80> kAsciiUnits = [] {
    std::array<Unit, 0x80> units{};
    for (char16_t u = 0; u < 0x80; ++u) {
        // Filled at compile time to match tokenize()'s tests for ASCII: tab through carriage
        // return and space are white space, and only ASCII digits count as digits.
        if (u == u' ' || (u >= u'\t' && u <= u'\r'))
            units[u] = Unit::Space;
        else if (u >= u'0' && u <= u'9')
            units[u] = Unit::Digit;
        else if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z'))
            units[u] = Unit::Letter;
    }
    return units;
}();

// Reads the tokens of a text in turn, ASCII by a table.
class Glancer {
public:
    // m_units points into the view's text, which must outlive the Glancer.
    explicit Glancer(QStringView text) : m_units(text.utf16()), m_size(text.size()) {}

    // The next token; false at the end.
    bool next(Glance &token)
    {
        // The first token counts as coming after a space, just as tokenize() starts with space
        // set.
        bool space = m_position == 0;
        while (m_position < m_size && unitAt(m_position) == Unit::Space) {
            space = true;
            ++m_position;
        }
        if (m_position == m_size)
            return false;
        qsizetype i = m_position;
        token.start = i;
        token.spaceBefore = space;
        // The caller reuses one Glance, so fields the previous token set are cleared here.
        token.symbol = 0;
        token.digits = 0;
        const Unit first = unitAt(i);
        if (first == Unit::Digit) {
            while (i < m_size && unitAt(i) == Unit::Digit)
                ++i;
            token.kind = Kind::Number;
            token.digits = i - token.start;
        } else if (first == Unit::Letter) {
            ++i;
            // As in tokenize(), a word starts with a letter and goes on through letters and marks.
            // ASCII units need no QChar call.
            while (i < m_size && continuesWord(m_units[i]))
                ++i;
            token.kind = Kind::Word;
        } else {
            token.kind = Kind::Symbol;
            token.symbol = m_units[i];
            ++i;
        }
        token.end = i;
        m_position = i;
        return true;
    }

private:
    Unit unitAt(qsizetype i) const
    {
        const char16_t u = m_units[i];
        if (u < 0x80)
            return kAsciiUnits[u];
        const QChar c(u);
        return c.isSpace() ? Unit::Space : c.isLetter() ? Unit::Letter : Unit::Other;
    }
    static bool continuesWord(char16_t u)
    {
        return u < 0x80 ? kAsciiUnits[u] == Unit::Letter : QChar(u).isLetter() || QChar(u).isMark();
    }

    const char16_t *m_units;
    qsizetype m_size;
    qsizetype m_position = 0;
};

// Looks `word` up lower-cased, as tokenize() holds it.
template <typename Table> bool containsLowered(const Table &table, QStringView word)
{
    // An all-lower-case ASCII word is looked up without a copy; any other word is lowered into a
    // new string, as tokenize() holds it.
    if (isAsciiLowerCase(word))
        return table.contains(QString::fromRawData(word.data(), word.size()));
    return table.contains(word.toString().toLower());
}

} // namespace

// Sets, for the name's first unit, the bit of its length, capped at 63: "march" sets bit 5 of
// starts['m']. A name starting outside ASCII sets nothing. mayHold() answers true for any word
// holding a non-ASCII unit anyway.
void DateRecognizer::NameStarts::add(const QString &name)
{
    if (!name.isEmpty() && name.front().unicode() < 0x80)
        starts[name.front().unicode()] |= quint64(1) << qMin<qsizetype>(name.size(), 63);
}

bool DateRecognizer::NameStarts::mayHold(QStringView word) const
{
    for (const QChar c : word) {
        if (c.unicode() >= 0x80)
            return true; // its lower case is looked up
    }
    // A word's units are letters: ASCII ones lower-cased by a bit.
    const char16_t first = word.front().unicode() | 0x20;
    return first < 0x80 && ((starts[first] >> qMin<qsizetype>(word.size(), 63)) & 1);
}

bool DateRecognizer::mayHoldReading(const QString &text) const
{
    // mayBegin() asked of every token in turn, with the two after it; as the tokens come, each
    // is asked about as a word, as the one after a number, and as the one two after.
    const QStringView view(text);
    const auto wordOf = [&](const Glance &token) {
        return view.sliced(token.start, token.end - token.start);
    };
    Glancer glancer(view);
    Glance before;   // two back
    Glance previous; // one back
    Glance token;
    qsizetype count = 0;
    for (; glancer.next(token); ++count) {
        if (token.kind == Kind::Word) {
            const QStringView word = wordOf(token);
            // The same three tables mayBegin() asks, looked up lower-cased, so a word passing here
            // would also pass there.
            if (m_beginningNames.mayHold(word) &&
                (containsLowered(m_months, word) || containsLowered(m_weekdays, word) ||
                 containsLowered(beginningWords(), word)))
                return true;
            // After a number.
            if (count >= 1 && previous.kind == Kind::Number && previous.digits <= 4 &&
                m_followingNames.mayHold(word) &&
                (containsLowered(followingWords(), word) || containsLowered(m_months, word)))
                return true;
            // After a number and a full stop glued to it.
            if (count >= 2 && before.kind == Kind::Number && before.digits <= 4 &&
                previous.kind == Kind::Symbol && !previous.spaceBefore && previous.symbol == u'.' &&
                m_monthNames.mayHold(word) && containsLowered(m_months, word))
                return true;
        } else if (token.kind == Kind::Symbol && !token.spaceBefore && count >= 1 &&
                   previous.kind == Kind::Number && previous.digits <= 4) {
            // A symbol glued to a number of at most four digits: a colon, slash or the locale's
            // separator, or a hyphen after exactly four digits. This matches mayBegin()'s test on
            // the number before it.
            if (token.symbol == u':' || token.symbol == u'/' || token.symbol == m_separator.unicode())
                return true;
            if (token.symbol == u'-' && previous.digits == 4)
                return true;
        }
        // Shifted after every token, symbols included, so "two back" always means the token two
        // places before.
        before = previous;
        previous = token;
    }
    return false;
}

namespace {

const char *const kEnglishMonths[] = {"january", "february", "march",     "april",   "may",      "june",
                                      "july",    "august",   "september", "october", "november", "december"};
const char *const kEnglishWeekdays[] = {"monday", "tuesday",  "wednesday", "thursday",
                                        "friday", "saturday", "sunday"};

// Adds a name unless it is already there (the English names come first and stay).
template <typename T> void addName(QHash<QString, T> &table, QString name, const T &value)
{
    // Names are stored lower-cased, with trailing full stops removed, because the tokenizer makes
    // a full stop a separate Symbol. Names shorter than two units are dropped.
    name = name.toLower();
    while (name.endsWith(u'.'))
        name.chop(1);
    if (name.size() >= 2 && !table.contains(name))
        table.insert(name, value);
}

} // namespace

// Only the English names are filled here. The locale's names, numeric order and separator wait for
// readLocaleOnce(), so constructing a recognizer makes no ICU call. A decimal point longer than
// one unit falls back to '.'.
DateRecognizer::DateRecognizer(const QLocale &locale, std::shared_ptr<const platform::Clock> clock)
    : m_localeName(locale.name().toLatin1()), m_english(locale.language() == QLocale::English),
      m_decimalPoint(locale.decimalPoint().size() == 1 ? locale.decimalPoint().front() : QChar(u'.')),
      m_clock(std::move(clock))
{
    // Each month goes in by its full name and its first three letters; "may" is both and is added
    // once.
    for (int m = 0; m < 12; ++m) {
        const QString name = QString::fromLatin1(kEnglishMonths[m]);
        addName(m_months, name, m + 1);
        addName(m_months, name.left(3), m + 1);
    }
    // "sept" besides "sep".
    addName(m_months, QStringLiteral("sept"), 9);
    for (int d = 0; d < 7; ++d) {
        const QString name = QString::fromLatin1(kEnglishWeekdays[d]);
        // Three-letter weekday forms are marked abbreviated, so the Parser needs a date or a time
        // after them.
        addName(m_weekdays, name, Weekday{d + 1, false});
        addName(m_weekdays, name.left(3), Weekday{d + 1, true});
    }
    const struct {
        const char *name;
        int dayOfWeek;
    } moreAbbreviations[] = {{"tues", 2}, {"weds", 3}, {"thur", 4}, {"thurs", 4}};
    for (const auto &abbreviation : moreAbbreviations)
        addName(m_weekdays, QString::fromLatin1(abbreviation.name), Weekday{abbreviation.dayOfWeek, true});
}

void DateRecognizer::readLocale() const
{
    // Asked on every line: once read, one atomic load.
    if (m_localeReady.load(std::memory_order_acquire))
        return;
    // call_once makes concurrent first callers wait until the tables are filled. The release store
    // pairs with the acquire load above, so a thread that sees true also sees the filled tables.
    std::call_once(m_localeRead, [this] {
        readLocaleOnce();
        m_localeReady.store(true, std::memory_order_release);
    });
}

void DateRecognizer::readLocaleOnce() const
{
    const icu::Locale icuLocale(m_localeName.constData());
    UErrorCode status = U_ZERO_ERROR;
    // English locales use the built-in names alone. Other locales add ICU's names after the
    // English ones, in format and standalone forms, wide and abbreviated; addName() keeps the
    // English name on a clash.
    if (!m_english) {
        icu::DateFormatSymbols symbols(icuLocale, status);
        if (U_SUCCESS(status)) {
            for (const auto context : {icu::DateFormatSymbols::FORMAT, icu::DateFormatSymbols::STANDALONE}) {
                for (const auto width : {icu::DateFormatSymbols::WIDE, icu::DateFormatSymbols::ABBREVIATED}) {
                    int32_t count = 0;
                    const icu::UnicodeString *months = symbols.getMonths(count, context, width);
                    // Both the format and standalone month forms go into m_months under the same
                    // month number.
                    for (int32_t m = 0; m < count && m < 12; ++m)
                        addName(m_months, fromIcu(months[m]), m + 1);
                    // ICU counts weekdays from index 1 = Sunday.
                    const icu::UnicodeString *days = symbols.getWeekdays(count, context, width);
                    // Index 1 (Sunday) becomes 7, and indexes 2–7 become 1–6, matching QDate's
                    // Monday-first numbering.
                    for (int32_t d = 1; d < count && d <= 7; ++d)
                        addName(m_weekdays, fromIcu(days[d]),
                                Weekday{d == 1 ? 7 : d - 1, width == icu::DateFormatSymbols::ABBREVIATED});
                }
            }
        }
    }

    // The order of the numeric date from the locale's short date pattern ("M/d/yy", "dd.MM.yy").
    status = U_ZERO_ERROR;
    std::unique_ptr<icu::DateFormat> format(
        icu::DateFormat::createDateInstance(icu::DateFormat::kShort, icuLocale));
    // If the short format is not a SimpleDateFormat, the order and separator keep the values they
    // had.
    if (auto *simple = dynamic_cast<icu::SimpleDateFormat *>(format.get())) {
        icu::UnicodeString pattern;
        simple->toPattern(pattern);
        const QString text = fromIcu(pattern);
        QString fields;
        bool quoted = false;
        // Walks the pattern, skipping quoted literals, and records the first occurrence of y, M
        // and d. The separator is the unit just before the second field found. "dd.MM.yy" gives
        // fields "dMy" and separator '.'; "M/d/yy" gives "Mdy" and '/'.
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i);
            if (c == u'\'') {
                quoted = !quoted;
                continue;
            }
            if (quoted)
                continue;
            if ((c == u'y' || c == u'M' || c == u'd') && !fields.contains(c)) {
                if (!fields.isEmpty() && i > 0 && !text.at(i - 1).isLetter() && !text.at(i - 1).isSpace() &&
                    fields.size() == 1)
                    m_separator = text.at(i - 1);
                fields.append(c);
            }
        }
        // A pattern starting with M sets no order here.
        if (fields.startsWith(u'd'))
            m_order = NumericOrder::DayMonthYear;
        else if (fields.startsWith(u'y'))
            m_order = NumericOrder::YearMonthDay;
        // A hyphen is replaced so that it stays the ISO-only separator: "15-01-2026" is then not
        // read in the locale's order. A letter or digit can never serve as a separator either.
        if (m_separator == u'-' || m_separator.isLetterOrNumber())
            m_separator = u'/';
    }

    // The names are complete now: their first letters and lengths, by what asks for them.
    for (auto month = m_months.cbegin(); month != m_months.cend(); ++month) {
        // m_beginningNames answers for words that start a reading, m_followingNames for words
        // after a number, and m_monthNames for a month after "5.".
        m_beginningNames.add(month.key());
        m_followingNames.add(month.key());
        m_monthNames.add(month.key());
    }
    for (auto weekday = m_weekdays.cbegin(); weekday != m_weekdays.cend(); ++weekday)
        m_beginningNames.add(weekday.key());
    for (const QString &word : beginningWords())
        m_beginningNames.add(word);
    for (const QString &word : followingWords())
        m_followingNames.add(word);
}

namespace {

// The zone named by the word at `i` when it follows a time after a space: an abbreviation of the
// engine's table, "UTC" or "GMT".
std::optional<QTimeZone> zoneAfter(const Tokens &tokens, qsizetype i)
{
    if (i >= tokens.size() || tokens[i].kind != Kind::Word || !tokens[i].spaceBefore)
        return std::nullopt;
    const QString &word = tokens[i].word;
    if (word == QLatin1String("utc") || word == QLatin1String("gmt"))
        return QTimeZone::utc();
    return TimeZoneAbbreviations::timeZone(word);
}

} // namespace

QList<RecognizedDate> DateRecognizer::detect(const QString &text) const
{
    QList<RecognizedDate> found;
    bool worthReading = false;
    // Lines with no letter or digit return before the locale is read or anything is tokenized.
    for (const QChar c : text) {
        if (c.isLetterOrNumber()) {
            worthReading = true;
            break;
        }
    }
    if (!worthReading)
        return found;
    readLocale();
    if (!mayHoldReading(text))
        return found;

    const Tokens tokens = tokenize(text);
    bool candidate = false;
    // The real tokens must also pass mayBegin() before the clock is asked for today's date.
    for (qsizetype i = 0; i < tokens.size() && !candidate; ++i)
        candidate = mayBegin(tokens, i, m_months, m_weekdays, m_separator);
    if (!candidate)
        return found;
    const QTimeZone zone = m_clock->timeZone();
    // Today is the calendar day in the clock's zone. It serves weekdays, missing years and
    // readings that name no day.
    const QDate today = DateCalendar::wallDate(m_clock->now(), zone);
    const Parser parser(tokens, m_months, m_weekdays, m_order, m_separator, m_decimalPoint, today);
    for (qsizetype i = 0; i < tokens.size();) {
        const Token &first = tokens[i];
        // A reading never starts at a symbol.
        if (first.kind == Kind::Symbol || !parser.mayStart(i)) {
            ++i;
            continue;
        }
        Reading best;
        const QList<Reading> readings = parser.readings(i);
        for (const Reading &reading : readings) {
            // The longest reading that may end where it stops wins; of equal lengths, the first
            // one listed stays.
            if (reading.end > best.end && parser.mayEnd(reading.end))
                best = reading;
        }
        if (best.end < 0) {
            ++i;
            continue;
        }
        QDate day = best.day.value_or(today);
        // A reading without a time stands for noon of its day.
        QTime time(12, 0);
        QTimeZone wallZone = zone;
        if (best.time) {
            time = QTime(best.time->hour, best.time->minute, best.time->second);
            // A bare "midnight" is 00:00 of tomorrow, the end of today. With a day named, it is
            // 00:00 at the start of that day.
            if (best.time->midnight && !best.day)
                day = day.addDays(1);
            // "3pm PST": the time is read on that zone's wall clock.
            const std::optional<QTimeZone> named = zoneAfter(tokens, best.end);
            // The zone word joins the reading only when the reading may end after it, so "3pm PST"
            // covers the abbreviation too. A zone is looked for only after a time.
            if (named && parser.mayEnd(best.end + 1)) {
                wallZone = *named;
                ++best.end;
            }
        }
        const qsizetype start = first.start;
        // end is the text index one past the reading's last token, so the range runs from the
        // first token to the last, inner white space included.
        const qsizetype end = tokens[best.end - 1].end;
        // The day and time are read on the wall clock of the named zone, or else the clock's zone.
        // A skipped or repeated reading follows DateCalendar::fromWallSeconds(). The last field
        // records whether a time was read.
        found.append({TextRange{start, end - start}, DateCalendar::fromWallClock(day, time, wallZone),
                      best.time.has_value()});
        // Scanning resumes after the reading, so readings never overlap.
        i = best.end;
    }
    return found;
}

} // namespace zalt
