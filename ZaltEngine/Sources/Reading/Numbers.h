#pragma once

// The rules of reading for numbers as written and what sizes them:
// - numbers: whiteSpaceGroupsDigits(), mixedNumber(), vulgarFraction(),
//   holdsMoreDigitsThanANumber(), prefixedDigits(), unreadPrefixedReason(), unreadLiteralReason();
// - numbers with units: unitMeasuresRate(), unitBelongsToNextNumber(), alikeQuantities(),
//   joinsOneAmount(), unitOfFunctionResult();
// - words and signs that size a number: sizesNumber(), endsSentence(), isFactorialSign(),
//   valueBeforePower(), leadingScaleReading(), scaleWordIsProse(); white space between elements:
//   isWhiteSpace(), nextNonBlank();
// - failed numbers: functionFailureReason(), losesDigitsShown();
// - dates: durationOf().
// READING.md: the steps "Numbers", "Units", "Scales and powers" and "Formatting" of the order of
// reading, the section "Words from the string tables" (the words that size a number), and the
// catalogue's rows that name these functions.

#include "Reading/Refusal.h"
#include "ZaltEngine/ElementList.h"

#include <QLocale>
#include <QSet>

#include <functional>
#include <optional>
#include <utility>

namespace zalt {

class DecimalParser;
class UnitConverter;

namespace reading {

// ---- Numbers --------------------------------------------------------------------------------

// White space groups the digits of a number only in a locale whose own grouping mark is a space
// ("1 250,50" in fr_FR is 1250.5, "1 000 000" one million); elsewhere numbers written apart are
// two values: "Room 12 180" in en_US is 12 and 180, side by side, never 12,180.
// LineReading.WhiteSpaceBetweenDigits.
bool whiteSpaceGroupsDigits(const QLocale &locale);

// A whole number, a space and a proper fraction of whole numbers is a mixed number: "1 1/2" is
// 1.5. An improper fraction ("1 3/2") or, where white space groups digits (`spacesGroup`,
// whiteSpaceGroupsDigits()), one that also reads as a grouped number ("1 250/500" in fr_FR, one
// thousand two hundred and fifty halves) cannot be read with confidence: empty, and the piece is
// Refusal::AmbiguousMixedNumber. `topDigits` counts the numerator's digits.
// LineReading.MixedNumbers.
std::optional<Decimal> mixedNumber(const Decimal &whole, const Decimal &top, const Decimal &bottom,
                                   qsizetype topDigits, bool spacesGroup);

// A vulgar-fraction character is its fraction: "½" is 1/2, "⅞" 7/8, as are all the characters
// Unicode writes as a fraction ("¼" to "⅞", "⅐", "⅑", "⅒", "↉"); a numerator alone ("⅟") is
// none. Alone it is its value ("¾" is 0.75); right after a whole number, with at most spaces or
// tabs between, it makes a mixed number ("1½ cups" is 1.5 cups), never the whole number alone.
// Empty for any other character. LineReading.VulgarFractions.
std::optional<std::pair<int, int>> vulgarFraction(QChar c);

// A number keeps 38 significant digits. A literal written with more, counted from its first
// digit that is no zero to its last ("123456789012345678901234567890123456789012345", or a
// hexadecimal one as long), would show digits no one typed in their place: it is not read, and
// gives nothing wherever it stands (Refusal::TooManyDigits). `literal` is the literal as written
// (a hexadecimal one in decimal digits); only its digits before an exponent count.
// LineReading.LongLiterals.
bool holdsMoreDigitsThanANumber(QStringView literal);

// A literal written with a base's prefix ("0x", "0o", "0b") reads as a whole or not at all: the
// word it starts is the literal, whose digits may be grouped by single underscores
// ("0x0000_00ff" is 0xff); a character its base does not write makes it give nothing rather
// than the readable start ("0b012", "0o012345678", "0x0123456789abcdefg": Refusal::
// DigitOutsideBase). A prefix with no digit of its base right after it is no literal, and leaves
// no 0 behind: "0x + 1", "0b + 1", "0xZZ", "0x_ff" give nothing (Refusal::PrefixWithoutDigits).
// The digits of `literal` (the whole word, prefix included) without the underscores; empty when
// it holds another character or none. LineReading.BaseLiterals.
std::optional<QString> prefixedDigits(QStringView literal, int base);
// Why a prefixed literal that prefixedDigits() does not read gives nothing.
Refusal unreadPrefixedReason(QStringView literal, int base);

// Why a number literal gives no number: its grouping marks group no three digits ("5,50", "1,5 kg"
// in en_US: Refusal::MisgroupedNumber), else it lies beyond the decimal's range ("2e40000",
// "1e-200": Refusal::OutOfRange). `literal` is the literal as `parser` reads it, white space
// removed. LineReading.FailedCalculations.
Refusal unreadLiteralReason(const DecimalParser &parser, QStringView literal);

// ---- Numbers with units ---------------------------------------------------------------------

// A unit after a rate word ("per", "a", "each") measures the rate, not the number before it: in
// "Insurance 1,200 per year" and "100 a month + 5" the number stays apart from its unit.
// `number` and `unit` are element indexes; the words read are those written between the number
// and the unit, also where a bracket's evaluation folded them into either element ("(100 a
// month) * 12"). The words of `rateWords` (lower-cased) come from the "Operations" table.
// LineReading.RateWords.
bool unitMeasuresRate(const QList<Element> &elements, qsizetype number, qsizetype unit,
                      const QSet<QString> &rateWords);
// A unit set apart from the number before it and written against the number after it belongs
// to that second number: "Room 12 $80" is 12 and $80, side by side. LineReading.ValuesSideBySide.
bool unitBelongsToNextNumber(const QList<Element> &elements, qsizetype number, qsizetype unit);

// The values of one amount written in several units ("5 feet 3 inches", "1 hour and 30 minutes")
// add up when they are quantities of one kind, no percentage among them, and only white space,
// commas and the words of `joiningWords` stand between them: "Wed 8 hours lunch 30 min" and
// "5 kg 3 m" are values side by side. LineReading.AmountsInSeveralUnits.
bool alikeQuantities(const Value &first, const Value &second, const UnitConverter &units);
bool joinsOneAmount(const QList<Element> &elements, qsizetype from, qsizetype to,
                    const QSet<QString> &joiningWords);

// A function of numbers gives a number in the unit that is its result's: the absolute value and
// the roundings keep their argument's unit ("round 2.6 kg" is 3 kg); a square root of an area and
// a cube root of a volume are the length they are made of ("sqrt 9 m²" is 3 m); any other unit
// has no root, logarithm or factorial ("sqrt 4 kg", "ln $5", "sqrt 16%"): Refusal::
// UnitNotTaken. `degree` is 0 for a function that keeps its unit, 2 or 3 for a root, -1 for one
// of plain numbers alone. LineReading.FunctionsOfUnits.
std::optional<QString> unitOfFunctionResult(const QString &unitId, int degree, const UnitConverter &units);

// ---- Words and signs that size a number ---------------------------------------------------

// A value that sizes the number beside it: a scale word ("thousand", "dozen", "double") or a
// power ("²", "squared"), and so does a function written as a sign ("√", "∛"). Where no number
// took it, its line gives nothing rather than the bare number: "5 kg thousand", "5 m squared",
// "²5", "16√" (Refusal::SizeApart, through valueOf()). A scale word written after its number
// takes it only right after it, with at most white space between (nextNonBlank()): "2 hundred
// thousand" is 200,000, "12.5 size thousand" gives nothing. LineReading.ScaleWords,
// LineReading.Powers.
inline bool sizesNumber(const Value &value)
{
    return value.hasAttribute(keys::scale) || value.hasAttribute(keys::power);
}

// A run of "!" is a factorial sign where it stands, never dropped: right after a number or a
// closing bracket it is the factorial of that value ("5!", "(2 + 1)!"; doubled it names no
// function, Refusal::NoSuchSign: "3!!"); apart from them the line gives nothing ("4 !", "8 !!!!",
// "sqrt! 16", "! 5": Refusal::FactorialApart). Only after a word nothing reads as a value or a
// function, glued or apart, is it the mark that ends a sentence ("Wow! 50", "Saved 50 dollars!",
// "Génial ! 45"). Whether the run at `at` of `line` is such a mark; `namesValueOrFunction` says
// whether a word is a variable, a constant or a function. LineReading.Factorial.
bool endsSentence(QStringView line, qsizetype at,
                  const std::function<bool(QStringView)> &namesValueOrFunction);
// A factorial sign that no number took ("4 !"): the line gives nothing (Refusal::FactorialApart).
inline bool isFactorialSign(const Value &value)
{
    const QString *postfix = value.string(keys::postfix);
    return postfix && !value.hasAttribute(keys::power);
}

// Whether `element` is white space alone: no value, no typed piece, nothing but spaces.
bool isWhiteSpace(const Element &element);
// The index of the first element from `from` on that is not white space alone; the size when
// there is none.
qsizetype nextNonBlank(const QList<Element> &elements, qsizetype from);

// A power sign or word after a value raises it, with only white space between: "2²" is 4, "x³"
// is x cubed, "(1 + 2)²" 9, "2 squared" 4, "10⁻³" 0.001; after anything else, or after a number
// with a unit before it ("$5²", a quantity), or against a unit's letters ("(9 m²)" where no unit
// took "m²" whole), it stays apart from a number (Refusal::SizeApart).
// The index of the value that the power at `sign` raises; empty when there is none.
// LineReading.Powers.
std::optional<qsizetype> valueBeforePower(const QList<Element> &elements, qsizetype sign);

// What a scale word written before its number ("double", "twice", "triple", "half") reads, at
// `scale`: the value right after it, with only white space between, which it multiplies ("double
// 50" is 100, "twice (3 + 4)" 14, "double $50" $100); a word after it makes it prose, no scale
// ("Double room 120" is 120); anything else leaves it apart from a number (Refusal::SizeApart).
// LineReading.ScaleWords. It multiplies only where an expression starts (the line's start, after
// an operator, a bracket, "=" or a label's colon), never after a word, which makes it prose too:
// "A double 7.50" is 7.50, "Paid twice 30" 30. LineReading.ScaleWordsAfterWords.
struct LeadingScale {
    enum { Sizes, Prose, Apart } reading;
    // The value it multiplies, for Sizes.
    qsizetype value = -1;
};
LeadingScale leadingScaleReading(const QList<Element> &elements, qsizetype scale);

// A scale word written after its number ("dozen", "million") that no number took, with no value
// before it and a word after it, is prose as a leading one is: "Dozen eggs 4.50" is 4.50. After
// a value ("5 kg thousand apples") or before a unit ("Million $5") it stays apart
// from a number (Refusal::SizeApart). LineReading.ScaleWords.
bool scaleWordIsProse(const QList<Element> &elements, qsizetype scale);

// ---- Failed numbers ---------------------------------------------------------------------------

// Why a function gave no number (a not-a-number one), naming what the writer can change: a
// square root, or a root of even degree, of a negative number ("√-9", "root 2 -4";
// Refusal::NoRealRoot); a logarithm of zero or of a negative number ("ln 0", "log 10 -5";
// Refusal::NoLogarithm); a factorial, a root or a hyperbolic function, which fail otherwise only
// beyond the decimal's range ("fact 200", "sinh 1000"; Refusal::OutOfRange); any other failure
// ("tan 90", "arcsin 2"; Refusal::NoResult). LineReading.FailedFunctions.
Refusal functionFailureReason(const QString &function, const QList<Value> &arguments);

// A number rounded at the decimal's floor (below 1E-90, see Decimal) holds fewer than its 38
// digits; it shows only where it holds every digit the display shows ("1e-100 / 3" holds 28 and
// shows 3.333E-101): else the line gives nothing (Refusal::TooFewDigits) rather than digits it
// does not hold ("2e-125 / 3", which holds 3). `shown` is what the formatters made of `value`.
// LineReading.TinyNumbers.
bool losesDigitsShown(const Value &value, bool shown);

// ---- Dates ----------------------------------------------------------------------------------

// A word that measures a duration from the present or a date ("ago", "after") reads the
// duration before it: a quantity of time, or a time unit alone ("a week ago"), whose base unit
// is the second. Anything else before it gives nothing (Refusal::NotADuration).
// LineReading.RelativeDates.
std::optional<Value> durationOf(const Value &value, const UnitConverter &units);

} // namespace reading

} // namespace zalt
