#pragma once

// The engine's rules of reading, in one place. Each rule that decides how a line is read, or
// that a line cannot be read with confidence, is one named predicate or one table here, with
// the rule in a sentence and an example; the extractors, evaluators and operations call them
// where they apply. ZaltEngine/READING.md lists the rules with what each shows, and each names
// the table of LineReadingTest (ZaltEngine/tests/evaluation) that holds it: rows of the line
// alone, in an operand, in brackets and through the grand total.
//
// A rule that refuses a line gives the one kind of "nothing" of Refusal.h, whose reason says
// which rule it was.

#include "Reading/Refusal.h"
#include "ZaltEngine/AttributedText.h"
#include "ZaltEngine/ElementList.h"
#include "ZaltEngine/ValuesList.h"

#include <QLocale>
#include <QSet>
#include <QStringList>

#include <functional>
#include <optional>
#include <span>
#include <utility>

namespace zalt {

class DecimalParser;
class Localizer;
class UnitConverter;

namespace reading {

// ---- How pieces and operators are named ----------------------------------------------------

// Whether `piece` is typed `type` (one of AttributedText's type names). Types are held once
// per process, so nearly always the very string: compared by address first, and another name
// of the same length nearly always differs in its first letter.
inline bool isPieceOfType(const AttributedTextElement &piece, const QString &type)
{
    const std::optional<QString> &own = piece.type();
    return own && own->size() == type.size() &&
           (own->constData() == type.constData() ||
            (!type.isEmpty() && own->front() == type.front() && QStringView(*own) == QStringView(type)));
}

// Whether an operator's identifier (null for none) is `id`: most are one character.
inline bool isOperator(const QString *operatorId, QStringView id)
{
    return operatorId && operatorId->size() == id.size() && QStringView(*operatorId) == id;
}

// Whether `value` is the operator `id` ("operation").
inline bool isOperator(const Value &value, QStringView id)
{
    return isOperator(value.string(keys::operation), id);
}

// Whether a bracket piece's text ("parenthesis") is `symbol`, "(" or ")".
inline bool isBracket(const QString &bracket, char16_t symbol)
{
    return bracket.size() == 1 && bracket.front() == symbol;
}

// Whether a piece only frames the line: a label, a comment or a header ("Rent:", "// note").
inline bool isFraming(const AttributedTextElement &piece)
{
    return isPieceOfType(piece, AttributedText::labelAttributeName) ||
           isPieceOfType(piece, AttributedText::commentAttributeName) ||
           isPieceOfType(piece, AttributedText::headerAttributeName);
}

// ---- Words nothing read ---------------------------------------------------------------------

// A word nothing read is plain text (no extractor typed it) that holds a letter or a mark, but
// not only white space and the punctuation that ends a phrase: "apples" in "5 apples", the marks
// of "5'11\"", but not the point of "5." (five). LineReading.UnreadWordAsOperand,
// LineReading.CountsOfThings.
inline bool isUnreadText(QStringView text)
{
    for (const QChar c : text) {
        switch (c.unicode()) {
        case u'.':
        case u',':
        case u';':
        case u'!':
        case u'?':
            continue;
        default:
            if (!c.isSpace())
                return true;
        }
    }
    return false;
}
// A mark that no word or number is written with: a symbol (">", "~", "°" where no unit took it),
// "@", "\\", or a "!" that no factorial took. The other sentence marks (".", ",", "?", ":", ";",
// quotes, brackets) are none.
inline bool isUnreadMark(QChar c)
{
    return c.isSymbol() || c == u'@' || c == u'\\' || c == u'!';
}
// The mark nothing reads (isUnreadMark()) right beside the operator or assignment sign at `at`,
// on either side, with at most white space between: ">" in "1m -> 45ft", "!" in "5 != 3"; and
// an assignment sign written against the one at `at`, "=" in "5 == 3", which asks whether two
// values are equal; empty when there is none. Such a line gives nothing (Refusal::UnreadMark).
// LineReading.MarksBesideOperators.
std::optional<QChar> unreadMarkBeside(const QList<Element> &elements, qsizetype at);
// Whether a plain piece of `element` is a word nothing read.
bool holdsUnreadWord(const Element &element);

// ---- Labels that end in a colon -----------------------------------------------------------

// A label runs from the start of a line to its last colon ("Rent: 1200"), but a colon between
// two digits is part of what it joins, never a label's end: "Mortar mix 1:4" is no label "Mortar
// mix 1:" before a 4, and "Time: 10:30" ends its label at "Time:". Whether the colon at `colon`
// of `line` may end a label. LineReading.ColonsBetweenDigits.
bool colonEndsLabel(QStringView line, qsizetype colon);

// ---- Words written as one ------------------------------------------------------------------

// What the words a mark is written against name, as the line's reader knows them. Each is asked
// about a word as written.
struct WordNames {
    // A variable the document defines ("a", "rate"), no constant.
    std::function<bool(QStringView)> isVariable;
    // A constant ("pi", "e").
    std::function<bool(QStringView)> isConstant;
    // A unit or a currency ("km", "USD").
    std::function<bool(QStringView)> isUnit;
    // A function's name ("sqrt", "cos").
    std::function<bool(QStringView)> isFunction;
    // A scale word ("crore", "million", "double"), which sizes the number before or after it.
    std::function<bool(QStringView)> isScale;
};

// A mark written with no space on either side and a letter beside it joins one word only where
// that word is one nothing reads: "X-ray 85" is 85, "E-bike 1,200" 1,200, "5-star hotel 120" 120,
// "Off-peak", "COVID-19", "C++", "I/O", "R&D", "M&S". No part of such a word is a constant, an
// operator word, a number or a unit. Where the parts are what the mark reads as an operator, it
// stays one, as it would with spaces around it:
// - a hyphen (or a dash the minus is written with) between a value on its left (a number, a
//   variable, a constant, a function's name, the letter of "°C", a scale word, or a unit written
//   after its number) and a value on its right (a number, a variable, a constant or a function's
//   name) is a minus: "10 km-5 km", "5 h-30 min", "Budget 500 USD-120 USD", "pi-e", "x-1" (x a
//   variable), "1,200-350", "1.2 crore-20 lakh", "today-1 year"; after a function that reads a
//   number it is that number's sign ("abs-2.5" is 2.5, as "abs -2.5" is). A unit right after a hyphen is a
//   compound word's ("1.5-inch pipe", "10-km run"), and so is one with no number before it ("F-150", "B-12").
// - a "/" between values, units among them ("km/h", "$5/kg", "sin 30/cos 60"), divides.
// - a "+" against a number adds ("3+sqrt 16", "Haircut 35+tip 7", "20°C+5°C"); between letters it
//   joins ("R+D", "C++"), but between a variable and a variable or a function's name ("a+b"), and
//   before a suffix ("65+'ers").
// - an "&" joins letters, units and constants alike, written against them or apart ("R&D", "B&B",
//   "AT&T", "Fish & chips", "M & S"): it is an operator only between values a reader writes as
//   values, numbers and variables ("5&3", "x & 3"), and brackets ("(6) & 3").
// A mark written against a word on one side only, apart from what stands on the other, joins it
// ("Demi- und Halbton", "-cijferig", "C++"), but where that word is a value: a sign before a
// function's name, a variable or a constant is a sign ("-sqrt 4", "-cos 0", "-x"). Apostrophes are
// a word's letters here ("'s-Gravenhage"), and so are points between letters ("e.a."). The
// stretches of `line` that are one word so joined, left to right. LineReading.HyphenJoinedWords.
QList<TextRange> hyphenJoinedWords(QStringView line, const WordNames &names);

// ---- Words that take a role before a number -------------------------------------------------

// The one reviewed list of the words that may change a value where a label stands, since the
// rules give them a role right before a number: function names ("ln 12.5"), scale and
// multiplier words ("double 50"), date words, currency codes in capitals ("GEL 5") and signs
// (kRolesBeforeANumber in ReadingRules.cpp, each word under its role). Any other word of a
// label, however a table knows it, changes no value: the words of whole dictionaries are read
// where a label stands (WordListsTest.cpp). The list is English and holds in every locale, but
// that a word of it that is also a common word of the line's language, with another meaning
// there (Spanish "sin", "without"; German "half", "helped"), takes its role in that language only
// as a call, written against its bracket: "sin(30)" (isCommonWordOf(), kCommonWordsOfALanguage).
// Whether the word of `text` that stands right before a number (its last, past an elided
// article: "all'agosto") is one of them in a line read in `language`.
bool takesRoleBeforeANumber(QStringView text, QLocale::Language language = QLocale::English);
// Whether `word`, a word of the list above, is a common word of `language` with another meaning.
// LineReading.CommonWordsOfALanguage.
bool isCommonWordOf(QStringView word, QLocale::Language language);

// The places of a line where a word may take a role, besides a label's before a number, each with
// one reviewed list of the words that take one there (in ReadingRules.cpp, each word under its
// role and the rule that gives it). Any other word, however a table knows it, changes no value in
// that place: WordListsTest.cpp puts whole dictionaries there and prints any other word that does.
enum class WordPlace {
    // Where a label stands, right before a number ("<word> 12.5"): kRolesBeforeANumber.
    BeforeANumber,
    // Right after the amount, with prose after it ("Lunch 12.5 <word> downtown"): units, scales
    // and powers (kRolesAfterANumber).
    AfterANumber,
    // After a preposition after the amount ("12.5 for <word>"; unitAfterPrepositionIsProse()):
    // no word.
    AfterAPreposition,
    // After a conversion word after the amount ("12.5 in <word>", "Paid 12.5 to <word>"): what a
    // value is converted to (kRolesAfterAConversionWord).
    AfterAConversionWord,
    // Before a bracket ("<word> (12.5)", "Item <word> (12.5)"): kRolesBeforeABracket.
    BeforeABracket,
    // After an arithmetic word after a value ("12.5 minus <word>"), where any other word gives
    // nothing: kRolesAfterAnArithmeticWord.
    AfterAnArithmeticWord,
};
// Whether `word` (as written) is on the list of `place` in a line read in `language`.
bool takesRoleAt(WordPlace place, QStringView word, QLocale::Language language);

// ---- What a value is ------------------------------------------------------------------------

// A percentage: a value in the unit "percent" ("20%"). A rate of another amount, never an
// amount of its own.
bool isPercentage(const Value &value);
// A quantity measured in a unit that is no percentage ("4 kg", "$5", a date).
bool isMeasured(const Value &value);
// Whether a value stands for an amount or a moment: a number (with or without a unit), a date,
// or a refusal where a reading of one failed. Units, scales, operators, functions and zones
// alone do not.
bool carriesValue(const Value &value);

// The value of an evaluated line, operand, bracket or expression: the first refusal it holds,
// else its first element's value (the empty value when it has none), but for two rules:
// - Values side by side: a stretch that still holds two values or more that nothing joined (no
//   operator, unit, date, function or label made them one) has no value rather than the first
//   one's, since which one the writer meant cannot be told: "Room 12 $80", "3 5", "(3, 7)"
//   (Refusal::SideBySide).
// - A first value that is no amount while a later one is cannot be read either: "sqrt sqrt 16",
//   whose first "sqrt" got no number; "kg 5 m" (Refusal::FunctionWithoutResult,
//   Refusal::WordBeforeValue).
// - A scale word or a power that no number took, beside a value, is no size to leave out: "5 kg
//   thousand", "5 m squared" (Refusal::SizeApart; sizesNumber()).
// LineReading.ValuesSideBySide.
Value valueOf(const ElementList &evaluated);

// The longest line the engine reads: UTF-16 units, without its line end. No one writes a
// calculation that long; a longer line is data (a minified file, a log line) whose reading would
// take time and memory in proportion to it, for a result no one could check. It is not read and
// shows nothing: Refusal::LineTooLong. LineReading.LinesTooLongToRead.
inline constexpr qsizetype longestReadLine = 100000;
bool isTooLongToRead(QStringView line);

// The value a whole line shows: valueOf() it, but a number that failed on the way ("tan 90",
// "2e40000") is Refusal::NoResult, and on a line that holds a number a value that is no amount
// (a function that gave nothing, "sqrt sqrt 16"; a time zone alone, "gmt 3"; a unit alone; no
// value at all, "2 * price =") is that number's refusal: Refusal::FunctionWithoutResult,
// Refusal::ZoneWithoutTime, Refusal::NoAmount.
// A line without a number (a word, a unit, a zone alone) shows nothing by design.
// LineReading.FailedCalculations.
Value lineValue(const ElementList &evaluated);

// ---- Operands of an operator sequence -------------------------------------------------------

// What the text of an operand says beyond its value. Only a line's operator sequence knows it;
// the other callers of the reduction combine values alone and pass no forms.
struct OperandForm {
    // A number with its unit written after it ("4 kg", not "$4" or "(4 kg)").
    bool unitAfterNumber = false;
    // A word nothing read right after a number ("5 apples", "5'11\""), or a second value that
    // the operand's value leaves out ("2 1").
    bool unreadText = false;
};
// The form of the operand made of `elements` in `range`.
OperandForm formOf(const QList<Element> &elements, ElementRange range);

// Whether the function of an identifier gives a moment of the present (Function::givesMoment()).
using GivesMoment = std::function<bool(const QString &functionId)>;

// An operator sequence as its refusal rules read it: the line's elements, where each operator
// stands, and each operand's value (empty where the operand is missing or gave none). Operand
// g lies between operator g - 1 and operator g.
struct OperatorSequence {
    const QList<Element> &elements;
    std::span<const qsizetype> operatorAt;
    std::span<const Value> operands;
    // Which functions give a moment (none when empty), for what a conversion aims at.
    const GivesMoment &givesMoment;

    // The elements of operand g (empty where it is missing).
    ElementRange span(qsizetype g) const;
};

// The refusal of an operator sequence whose operands were evaluated, by the first of these
// rules that holds; empty when the sequence may be reduced (where an operand that is a refusal
// passes it on):
// - A comma followed by white space between two values is a list mark, and a sign after it is
//   the next value's sign, never a subtraction: "Scores 7, -1", "Balance: 1,200, -50",
//   "(3, -7)" are values side by side (Refusal::SideBySide; endsWithListMark();
//   LineReading.ListMarks).
// - A word that names nothing standing as an operand: "rnet * 12", "8.25% of subtotal"
//   (Refusal::UnreadWordAsOperand; LineReading.UnreadWordAsOperand); so is one right after an
//   operator word, whatever number follows it: "2 plus tax 5", "4 times a week 20". Words after a number
//   ("5 apples * 2"), labels and comments stay text, and so does a word before a sign ("Balance
//   -200"). A word right beside an operator word makes it prose ("Dinner with friends 45",
//   "5 apples with friends"; operatorWordIsProse()), but for "of" and a conversion word beside a
//   value. Such a word after a conversion word that names a unit (targetWordAfter(), of the
//   operands before it) is the unit converted to, which the engine does not know: "30 C in F",
//   "100 km/h in mph" (Refusal::UnknownUnit, naming the word; no place is looked up for it).
// - A mark nothing reads (a symbol such as ">", "~", "<", "@") right beside an operator, with at
//   most white space between: "1m -> 45ft", "->1ft" give nothing rather than a subtraction with
//   the mark dropped (Refusal::UnreadMark, naming the mark; isUnreadMark();
//   LineReading.MarksBesideOperators).
// - An operand that is a scale word or a power alone: "double - 5", "5 + thousand"
//   (Refusal::SizeApart; LineReading.ScaleWords).
// - An operand of typed pieces that gave no value: "2 * ()" (Refusal::OperandWithoutValue).
// - An operand missing between two operators: "2 ** 3", "2 * rate * 100" with no rate; before a
//   sign ("2 * -3") the operand is the signed number's (Refusal::MissingOperand;
//   LineReading.MissingOperand). An operator word is never a sign: "2 * minus 3", and "minus 5"
//   at an expression's start, give nothing rather than a negative number
//   (LineReading.OperatorWordsInLabels).
std::optional<Value> sequenceRefusal(const OperatorSequence &sequence);
// A "-" or "+" with no operand on its left is a sign, which binds before every other operator,
// and each sign of a run applies to what follows it, the one nearest its operand first: "--2" is
// 2, "2 * --3" 6, "10 - --2" 8, "-(--2)" -2, "- +2" -2. The priority the operator `at` of
// `operators` reduces with, where `leftOperand` is the value on its left (empty for none) and
// `signsBefore` counts the signs right before it in the run; empty for an operator that is no
// sign. LineReading.Signs.
std::optional<qint64> signPriority(const Value &operatorValue, const Value &leftOperand,
                                   qsizetype signsBefore);
// Whether the elements of `range` end in a list mark: a comma and white space after it ("7, ").
bool endsWithListMark(const QList<Element> &elements, ElementRange range);

// Whether two operands may meet under the operator `operatorId` (null for none), given how each
// was written; the refusal when they may not:
// - A number followed by a word nothing read ("5 apples") meets no quantity with a unit: a count
//   of things is not kilograms. A count times a price, or a price shared among a count, is
//   money: "3 people * $20" is $60 and "$60 / 3 people" $20 (Refusal::CountGivenUnit;
//   LineReading.CountsOfThings).
// - A numerator not read whole meets no unit after a fraction ("2 apples 1/2 cups" would give the
//   cups a wrong amount; unitBelongsToFraction(); Refusal::CountGivenUnit).
// - "mod", the bitwise operators and the shifts read every digit of their operands: an operand of
//   1E38 or more, whose last digits a number does not hold, gives nothing rather than a result
//   of digits it lost ("2^130 mod 3"; Refusal::TooManyDigits; LineReading.LongLiterals).
std::optional<Refusal> refusalToMeet(const QString *operatorId, const Value &lhs, OperandForm leftForm,
                                     const Value &rhs, OperandForm rightForm, const UnitConverter &units);

// A unit written after a fraction of two plain numbers belongs to the fraction: "3/4 cup" is
// 0.75 cup, so the numbers are divided and the quotient takes the unit. A percentage is no such
// unit ("50 / 10%" is 500). LineReading.MixedNumbers.
bool unitBelongsToFraction(const QString *operatorId, const Value &lhs, const Value &rhs,
                           OperandForm rightForm);

// A conversion word aims at a unit, a time zone or a numeral system after it ("5 km in m",
// "10:30 in PST", "255 in hex"): then everything on its left is reduced first and converted
// ("2 m * 3 in cm" is 600 cm). LineReading.ConversionWords.
inline bool isConversionTarget(const Value &value)
{
    return value.unit() || value.hasAttribute(keys::timeZone) || value.string(keys::nsystem);
}

// A date or a time of day after a conversion word names the end of a span, no unit to convert
// to: "9:00 to 17:30" and "from March 5 to March 8" are values side by side (Refusal::SideBySide).
// LineReading.ValuesSideBySide.
inline bool namesSpanEnd(const Value &target)
{
    return target.hasAttribute(keys::date);
}

// A conversion word before a number is a range or a ratio, no conversion: "5 to 10", "1 in 4",
// "80 to 100 is what %", "5 m in 3" give nothing (Refusal::NoUnitToConvertTo) rather than the
// right number or the left one relabelled. LineReading.RangesAndRatios.
inline bool namesRangeOrRatio(const Value &target)
{
    return target.decimal() != nullptr;
}

// Whether the operator `operatorId` gives an operand without a unit the other operand's unit
// ("5 + 20 cm" is 25 cm): a conversion, an addition and a subtraction. A count of things ("5
// apples in kg") is never given one (countGivenUnit()).
bool givesUnitToUnitless(const QString &operatorId);
// Whether the `result` of two operands under `operatorId` gives a count of things (a number with
// a word nothing read after it, and no unit of its own) a unit it does not have: "5 apples in kg",
// "5 apples + 3 kg" would show apples as kilograms (Refusal::CountGivenUnit).
// LineReading.CountsOfThings.
bool countGivenUnit(const QString *operatorId, const Value &lhs, OperandForm leftForm, const Value &rhs,
                    OperandForm rightForm, const Value &result);

// Why an operation that applied gave no number (a not-a-number decimal or date): two kinds of
// quantity that do not convert into each other ("5 kg + 3 m", "5 kg in cm", "today + 5 m"), two
// currencies without a rate between them ("10 EUR in GBP" before rates arrive), a division by
// zero ("10 / 0", "0% of what is 10"), a sum, difference, product or quotient of two numbers
// that the decimal cannot hold ("1e-100 * 1e-100"), or another failed step.
// LineReading.FailedCalculations.
Refusal failureReason(const QString *operatorId, const Value &lhs, const Value &rhs,
                      const UnitConverter &units);
// Why no operation combines two operands that both hold something: two currencies without a
// rate between them ("10 EUR in GBP" before rates arrive), else operands that do not combine
// ("2 kg * 3 kg", "today * 3"). LineReading.FailedCalculations.
Refusal noCombinationReason(const Value &lhs, const Value &rhs, const UnitConverter &units);
// Whether a value holds a number or a date that is not a number: a failed computation.
bool holdsNotANumber(const Value &value);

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

// ---- Brackets -------------------------------------------------------------------------------

// Brackets pair up, and nest no deeper than anyone writes by hand: "(1 + 2" (Refusal::
// BracketNotClosed), "1 + 2)" and ")(" (Refusal::BracketNotOpened), 129 levels (Refusal::
// BracketsTooDeep). Empty when they pair. LineReading.Brackets.
std::optional<Refusal> bracketRefusal(const ElementList &elements);
// Whether the elements hold a bracket at all.
bool holdsBracket(const ElementList &elements);
// A word written against an opening bracket is a call ("sqrt(16)", "hypot(6, 8)"): where the word
// names nothing the engine reads (a function, a variable, a unit), it calls a function the engine
// does not have, and the line gives nothing rather than the bracket's value: "factorial(20)",
// "secant(0.3)", "hypot2(3 m, 4 m)" (Refusal::UnknownFunction, naming the word). The word of such
// a call before the bracket at `bracket`; empty where there is none. LineReading.UnknownFunctionCalls.
std::optional<QString> unknownFunctionCalled(const QList<Element> &elements, qsizetype bracket);
// A bracket of prose is a note, not a factor: "Rent 1200 (incl. 50 water)" multiplies nothing
// (and so leaves values side by side). LineReading.Brackets.
inline bool bracketIsNote(const Element &bracketed)
{
    return holdsUnreadWord(bracketed);
}

// ---- Labels ---------------------------------------------------------------------------------

// Whether the function of an identifier takes no number: it gives a moment of the present
// ("now", "today") or reads the lines above ("sum", "total", "prev"; Function::readsLinesAbove()).
using TakesNoNumber = std::function<bool(const QString &functionId)>;

// A word takes a role in the calculation (a unit, an operator, a function, a place) only where it
// stands against the expression it would change; words before the expression that read as prose
// are a label, and a label never changes a value. Each rule below decides by position whether the
// word at `at` in a line's elements, as extracted, reads as prose; such a word becomes plain text
// (proseOf()) before any evaluator gives it a role. Words that size a number have their own rule
// (leadingScaleReading()).
//
// - An operator written as a word ("with", "without", "plus", "times", "mod") takes its role only
//   with a value right beside it on each side ("3 with 4" is 7): with a word nothing reads right
//   beside it, on either side, it is prose. "Tea without sugar 2.50" is 2.50, "Without VAT 100"
//   100, and "Dinner for 2 with wine 85" holds 2 and 85 side by side, never 87. Against its value
//   at the start it stays an operator, which is never a sign: "minus 5" gives nothing
//   (Refusal::MissingOperand; sequenceRefusal()). Some words read otherwise:
//   - An arithmetic word right after a value asks for an operation, whatever follows it: its
//     operand is what stands after it, and where that is a word nothing reads the line gives
//     nothing (Refusal::UnreadWordAsOperand), never the first value alone: "Rent 1,200 minus
//     deposit", "Hours 38 times rate", "Tax 8% on subtotal", "30% off list price". Which words
//     ask, and which stay prose after an amount ("Lunch 12.50 with Tom", "Tips 5 or so", "5 kg of
//     flour"; "10 of subtotal" asks), is one reviewed list, kOperatorWordsAfterAValue in ReadingRules.cpp,
//     each word with its reason (operatorWordAsksAfterValue()).
//   - "of" takes a part of the value after it, so before a value it stays the operator and the
//     words before it are its operand, which nothing reads: "three fifths of 250", "most of
//     250" give nothing (Refusal::UnreadWordAsOperand), never 250; only between words, or after
//     an amount that is no percentage before words, it is prose ("Cost of living 1200").
//   - A conversion word ("in", "to") after a value names what the value is converted to, known or
//     not ("30 C in F"); with no value on its left, back to the expression's start, it is prose
//     where a word stands on its left or right after it ("Flight to Rome 89" is 89).
//   LineReading.OperatorWordsInLabels, LineReading.OperatorWordsBetweenValues.
bool operatorWordIsProse(const QList<Element> &elements, qsizetype at);
// What a value before an operator word is: a plain number, a percentage, or a quantity in a unit.
enum class AmountKind { Plain, Percentage, Quantity };
// Whether the operator word `written` (as the line writes it), right after a value of `kind`,
// asks for an operation there (kOperatorWordsAfterAValue). LineReading.OperatorWordsAfterValues.
bool operatorWordAsksAfterValue(QStringView written, AmountKind kind);
// - A unit word or letter with no number on its left belongs to the number on its right only
//   when it is money written as money right before that number (writesMoney(), nothing but
//   white space between: "$ 5", "USD 5", "GEL 5", "€12"); any other is prose: "Size M shirt 25"
//   is 25, "Vitamin D 12.99" 12.99, "Max HR 220 - 45" 175, and so are a currency written as an
//   ordinary word ("Hair gel 6.99", "Top up 20", "Sterling silver chain 45") and a code with
//   words between it and its number ("PHP course 49"). Units after their number ("5 kg", "20
//   eur", "5 dollars") and conversion targets ("in m") are untouched. LineReading.UnitsInLabels,
//   LineReading.MoneyBeforeItsNumber.
bool unitBeforeNumberIsProse(const QList<Element> &elements, qsizetype at, const UnitConverter &units);
// - A unit written as one letter belongs only to the number right before it ("40 L", "40L") or to
//   a conversion ("in L"): after a word nothing reads it is prose, "Jeans 40 size L" is 40 and
//   "Concert ticket 45 row D" 45. A unit of two letters or more after words keeps its number
//   ("5 apples kg" is 5 kg). LineReading.OneLetterUnits.
bool oneLetterUnitIsProse(const QList<Element> &elements, qsizetype at);
// - So is a constant written as one letter after a word nothing reads: "Vitamin E 12.5" is 12.5,
//   and "Vitamin E (12.5)", "Type R (12.5)" 12.5, never the constant times the bracket. Alone, or
//   after an operator, it is the constant ("E (2)", "2 * e"). `isConstant` says whether a name is
//   a constant's. LineReading.OneLetterConstants.
bool oneLetterConstantIsProse(const QList<Element> &elements, qsizetype at,
                              const std::function<bool(QStringView)> &isConstant);
// Money before its number is written as a currency sign ("$", "€", "R$") or as the currency's
// code in capitals ("USD", "GEL"): `written` is the unit as the line writes it, `unitId` the
// currency's identifier (its code).
bool writesMoney(QStringView written, const QString &unitId);
// - A function word followed by words that no rule reads, with a number further on, starts a
//   label: "Previous balance 1,200", "Mean temp 21.5", "Local beer 4.50". A function that takes no
//   number (`takesNoNumber`: "time", "now", "today", "total", "sum", "prev") right before an
//   amount is a word of the label too: "Cooking time 25 min", "Today 5 km", "Total 500"; so is
//   "Total" before such a word ("Total time 2 h + 45 min"). "sum", "avg", "Total: total" alone,
//   and phrases a function reads ("square root of 16") keep their meaning.
//   LineReading.FunctionWordsInLabels, LineReading.PlacesOnlyBesideTimes.
bool functionWordIsProse(const QList<Element> &elements, qsizetype at, const TakesNoNumber &takesNoNumber);
// - A function's name or a scale word that is a common word of the line's language with another
//   meaning (isCommonWordOf()) is prose there but as a call written against its bracket: in
//   Spanish "Precio sin 100" is 100 and "sin(30)" 0.5; in German "Half 12,5 + 2,5" is 15.
//   LineReading.CommonWordsOfALanguage.
bool commonWordIsProse(const QList<Element> &elements, qsizetype at, QLocale::Language language);
// - A unit's or currency's symbol or code, or a numeral system's word, that is also a word of the
//   line's language in the case written ("all", "Bob", "Oct" in English; "Top", "Gel" in German;
//   "ils" in French; "ron" in Spanish) takes no role there, after a number, after a conversion
//   word or anywhere: "Lunch 12.5 for all" is 12.5, "Paid 12.5 to Bob" gives no unit BOB, "Rent
//   800 in Oct" is no octal number, "Bebida 5 con ron" is 5. Written as the symbol or code is
//   written it keeps its role ("12.5 ALL", "8 in oct"). The words are one reviewed list per
//   language, kSymbolsThatAreWords in ReadingRules.cpp, each with its reason; where the word is a
//   unit's abbreviation that the engine reads only in another form (German "Std", "Sek"), the
//   line gives nothing (Refusal::UnknownUnit) rather than the number without its unit.
//   LineReading.SymbolsThatAreWords.
enum class SymbolWord { None, Prose, UnknownUnit };
SymbolWord symbolWordReading(const Element &element, QLocale::Language language);
// The same for a word as written.
SymbolWord symbolWordReading(QStringView written, QLocale::Language language);
// - A unit after words after a number belongs to that number ("5 apples kg" is 5 kg, "2 big cups"
//   2 cups), but where a word that opens a phrase of its own stands between them, a preposition of
//   the line's language (kPrepositions): "Paid 12 for cable" is 12, "Gift 25 for cups" 25, in German
//   "Kaffee 3,5 mit Liter" 3,5. LineReading.UnitsAfterPrepositions.
bool unitAfterPrepositionIsProse(const QList<Element> &elements, qsizetype at, QLocale::Language language);
// - An "&" written apart from the words it joins is an operator only between numbers, variables
//   and brackets, as one written against them is (hyphenJoinedWords()): between words, units or
//   constants it is a name's ("R. & Co 12", "Fish & chips 12.50"). LineReading.AmpersandNames.
bool ampersandIsProse(const QList<Element> &elements, qsizetype at,
                      const std::function<bool(QStringView)> &isConstant);
// What the rules above know beyond the line's elements: the units, which functions take no
// number, which names are constants, and the language the line is read in.
struct LabelKnowledge {
    const UnitConverter &units;
    TakesNoNumber takesNoNumber;
    std::function<bool(QStringView)> isConstant;
    QLocale::Language language = QLocale::English;
};
// Whether the word at `at` reads as prose by one of the rules above.
bool isLabelWord(const QList<Element> &elements, qsizetype at, const LabelKnowledge &knowledge);
// `element` as prose: its text as one plain piece, without a value.
Element proseOf(const Element &element);

// ---- What a conversion aims at ----------------------------------------------------------

// A word is looked up as a place only where the line asks for a time or converts one: before
// "time" ("London time"; the "time" of a label is no call, functionWordIsProse()), or after a
// conversion word as below. LineReading.PlacesOnlyBesideTimes.
//
// What a word nothing read right after a conversion word ("in", "to") names is decided by the
// values before the conversion word alone, so that the place names (read first) and the operators
// (read later) give it the same role:
// - a place where one of them is a moment: a date or time of day, a time zone, or a function that
//   gives a moment (`givesMoment`): "3 pm in London", "3 pm London in Tokyo", "now in Paris". It
//   is looked up (GeoNamesParser); an unknown one gives Refusal::UnknownPlace.
// - else a unit where one of them is an amount, a number that is no date: "5 km in mph", "5 in
//   Paris", "5 kg in Rome". No place is looked up for it, known or not; a word nothing read there
//   is a unit the engine does not know (Refusal::UnknownUnit, naming the word; sequenceRefusal()).
// - else neither: nothing before it is converted ("Flight to Rome 89", whose conversion word is
//   prose; operatorWordIsProse()).
// `before` holds the values before the conversion word, as the caller has them.
// LineReading.WordsAfterConversionWords.
enum class TargetWord { Neither, Unit, Place };
template <typename Values> TargetWord targetWordAfter(const Values &before, const GivesMoment &givesMoment)
{
    TargetWord target = TargetWord::Neither;
    for (const Value &value : before) {
        if (value.hasAttribute(keys::date) || value.hasAttribute(keys::timeZone))
            return TargetWord::Place;
        if (const QString *function = value.string(keys::fn);
            function && givesMoment && givesMoment(*function))
            return TargetWord::Place;
        if (value.decimal())
            target = TargetWord::Unit;
    }
    return target;
}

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

// ---- Functions ------------------------------------------------------------------------------

// A function of a fixed argument count (`count`, empty for any) given more numbers than it
// reads ("sqrt 16 4"), or given several in one bracket ("log(100, 10)", whose order other tools
// take the other way round), gives nothing rather than a result of some of them: Refusal::
// TooManyNumbers. LineReading.FunctionsGivenMoreThanTheyTake.
bool takesTooManyNumbers(std::optional<int> count, qsizetype given, bool bracketedList);
// Whether a function's arguments are a list inside one bracket ("(100, 10)"): the first opens a
// bracket that it does not close.
bool isBracketedList(const QList<Element> &arguments);

// ---- The lines above ------------------------------------------------------------------------

// A line that repeats lines above ("sum", "avg in EUR") is an aggregate word, per
// `readsLinesAbove` (the function table's aggregates), and nothing else that carries a value,
// but for a conversion of its result; text, labels and comments around it do not count. Its
// result is not added to the grand total again. LineReading.GrandTotal.
template <typename ReadsLinesAbove>
bool restatesLinesAbove(const ElementList &elements, const ReadsLinesAbove &readsLinesAbove);

// A line adds its value to the grand total when it is an amount: a number that is no
// percentage (a rate) on a line that does not restate lines above. Dates, units or zones alone
// and refusals are left out, each in the same way. LineReading.GrandTotal.
bool addsToGrandTotal(const Value &value, bool restatesLines);

// A line that reads the lines above ("sum", "avg", "prev") gives nothing when one it reads gave
// nothing, a refusal: a total that silently left a line out would look right
// (Refusal::RefusedLineAbove). An empty line, a comment or a label ends the block instead.
// Whether one of `values` [from, to) is such a line. LineReading.LinesAbove.
bool readsRefusedLine(const ValuesList &values, qsizetype from, qsizetype to);

// ---- Totals of lines --------------------------------------------------------------------------

// A total of lines (the grand total, "sum", "avg") gives a unit of measure only when every value
// it adds has that kind: plain numbers beside money are money ("Rent $1200", "Food 300" total
// $1,500), but plain numbers beside a length, a weight or a duration are amounts of two kinds,
// which give no total rather than one in a unit most of them lack ("Rent 1200", "Trip 120 mi").
// Whether `value` may be added to `total`, the total of the lines before it; quantities of two
// kinds that do not convert are left to the addition, which fails. LineReading.TotalsOfOneKind.
bool addsToTotalOfKind(const Value &total, const Value &value, const UnitConverter &units);
// The refusal of a total that cannot take the value of line `line` (counted from 1): it names the
// line, its kind and the kind of the total so far ("line 5 (a length) does not add to plain numbers";
// Refusal::TotalOfTwoKinds). LineReading.TotalsOfOneKind.
Value totalOfTwoKinds(qsizetype line, const Value &total, const Value &value, const UnitConverter &units);

// A quotient of two kinds of quantity is a kind of its own ("9000 km / 705 min" is a speed, "10
// kg / 2 m" a weight per length), which no unit of the engine measures: it gives nothing, never
// the bare ratio of the numbers with the units dropped (Refusal::QuotientOfKinds, naming both
// kinds: "a length per time is no unit the engine has"). A price over a quantity is a price per
// unit and stays money ("$100 / 4 h" is $25), and an area or a volume over a length is a length
// or an area: DecimalDivisionOperation reads those first. LineReading.QuotientsOfKinds.
Value quotientOfKinds(const Value &dividend, const Value &divisor, const UnitConverter &units);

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

// ---- Words from the string tables -------------------------------------------------------------

// The words the rules above read, from the "Operations" string table (translations first, then
// the base words): built once per calculator, only read afterwards.
class ReadingWords {
public:
    // The tables' words.
    explicit ReadingWords(const Localizer &localizer);
    // The words given.
    ReadingWords(const QStringList &conversionWords, const QStringList &multiplicationLetters,
                 const QStringList &rateWords, const QStringList &joiningWords);

    // A conversion word ("in", "to", "into", "as"; "conversion.variants"). LineReading.ConversionWords.
    bool isConversionWord(QStringView word) const;
    // A letter that multiplies when it stands alone between numbers ("3 x 4"; "multiply_letter.
    // variants"). It may still be part of a variable's name ("x = 5") and is never the operator
    // of a compound assignment. LineReading.MultiplicationLetter.
    bool isMultiplicationLetter(QStringView text) const;
    const QStringList &multiplicationLetters() const { return m_multiplicationLetters; }
    // The rate words of unitMeasuresRate() ("rate.variants").
    const QSet<QString> &rateWords() const { return m_rateWords; }
    // The words that join the values of one amount ("unit_sequence.variants").
    const QSet<QString> &joiningWords() const { return m_joiningWords; }

private:
    // A handful each, compared whatever their case.
    QStringList m_conversionWords;
    QStringList m_multiplicationLetters;
    // Looked up by the plain words between two values: lower-cased, single spaces.
    QSet<QString> m_rateWords;
    QSet<QString> m_joiningWords;
};

// "in" is the inch where the conversion word cannot be meant: as the target of another
// conversion word ("2 ft to in"), or right after a number with nothing a conversion could aim
// at after it: the end of the line, an operator or bracket, or a conversion word ("3 in in
// cm", "12 in + 1 ft", "5 ft 3 in"). Followed by a word or a number it stays the conversion.
// `range` is the word's stretch of `line`. LineReading.ConversionWords.
bool readsAsInch(const QString &line, TextRange range, const ReadingWords &words, int depth = 0);

template <typename ReadsLinesAbove>
bool restatesLinesAbove(const ElementList &elements, const ReadsLinesAbove &readsLinesAbove)
{
    enum { Start, Aggregate, Conversion, Target } state = Start;
    for (const Element &element : elements) {
        const Value &value = element.value();
        if (value.isEmpty())
            continue;
        const QString *function = value.string(keys::fn);
        if (state == Start && function && readsLinesAbove(*function))
            state = Aggregate;
        else if (state == Aggregate && isOperator(value, u"in"))
            state = Conversion;
        else if (state == Conversion && !value.decimal() && (value.unit() || value.string(keys::nsystem)))
            state = Target;
        else
            return false;
    }
    return state == Aggregate || state == Target;
}

} // namespace reading

} // namespace zalt
