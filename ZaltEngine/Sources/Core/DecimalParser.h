#pragma once

#include "Core/Cache.h"
#include "Platform/Decimal.h"

#include <QLocale>
#include <QString>

#include <memory>

namespace zalt {

// Reads the digits of a number literal as a decimal number, honouring a locale's decimal
// separator while still taking a "." as the decimal point where the locale does not group
// digits with ".".
//
// Only the signs, the ASCII digits, "e", "E" and the decimal separator of the locale used
// count; everything else (grouping separators, currency signs, spaces, other letters) is
// dropped before parsing. What is left must read as a plain or exponent number, such as
// "-1.5" or "2e3" (a lone sign, two signs, "1-2" are not numbers), and its grouping marks must
// group (`marksGroupDigits`); anything else gives the not-a-number decimal.
//
// Results are cached per unfiltered text (for one parser the same text always takes the same
// path). Thread-safe.
class DecimalParser {
public:
    explicit DecimalParser(const QLocale &locale);

    // A parser for "en_US" with a cache of its own.
    static std::shared_ptr<DecimalParser> enUSParser();
    // The process-wide "en_US" locale.
    static const QLocale &enUSLocale();

    const QLocale &locale() const { return m_locale; }
    // Digits in a group above the thousands: 2 where the locale groups as en_IN does, else 3.
    int secondaryGroup() const { return m_secondaryGroup; }
    // The parsed numbers, by unfiltered text; the owner may age them.
    Cache<QString, platform::Decimal> &cache() const { return m_cache; }

    // The number in `text`: with the "en_US" locale when `text` holds a "." and the parser's
    // locale groups digits with something else than "."; with the parser's locale otherwise.
    // Text below U+0300 (nearly every literal) is read in place, without the cache: reading it
    // costs less than looking it up.
    platform::Decimal decimalNumberFromString(QStringView text) const;
    platform::Decimal decimalNumberFromString(const QString &text) const
    {
        return decimalNumberFromString(QStringView(text));
    }
    // Filters `text` for `locale`, parses and caches the result.
    platform::Decimal parse(const QString &text, const QLocale &locale) const;

    // Whether the grouping marks of a literal group its digits. A mark is a ".", ",", "_" or "’"
    // (U+2019, as de_CH writes it) that is not the decimal separator: what the reading drops between digits
    // ("," in en_US, "." in de_DE). Each stands before exactly three digits (or, in a locale that groups in
    // twos above the thousands as en_IN does, `secondaryGroup` digits up to the last three), after a first
    // group of one to three (one or two in twos) that does not begin with 0, and none after the
    // decimal separator. So
    // "1,000.5", "12,345,678" and, with "," as the separator, "1.000,5" group; "5,50", "1,5",
    // "0,500", "1234,567" and "1,000.000,5" do not: no number is read from them rather than 550,
    // 15, 500, 1234567 or 1000.0005. White space is passed over (the literal scanner lets it group only
    // three digits).
    static bool marksGroupDigits(QStringView text, QStringView decimalSeparator, int secondaryGroup = 3);
    // Whether the grouping marks of `text` group its digits as `decimalNumberFromString` reads it:
    // false is the one reason besides the decimal's range that the literal gives no number.
    bool groupsDigits(QStringView text) const;

private:
    // Whether a "." in `text` is its decimal point although the locale's separator is another.
    bool readsPointAsDecimal(QStringView text) const;

    QLocale m_locale;
    bool m_groupsWithPoint;
    QString m_decimalPoint;
    QString m_keptCharacters;
    char16_t m_simpleDecimalPoint; // the locale's point when it is one unit below U+0300, else 0
    int m_secondaryGroup;          // digits in a group above the thousands (2 in en_IN, else 3)
    mutable Cache<QString, platform::Decimal> m_cache;
};

} // namespace zalt
