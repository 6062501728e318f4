#pragma once

// The rules of reading that give an evaluated line, operand or bracket its value, or refuse it:
// - what a value is: isPercentage(), isMeasured(), carriesValue(); the value of a stretch and of
//   a line: valueOf(), lineValue(); a line too long to read: isTooLongToRead();
// - the operands of an operator sequence: formOf(), sequenceRefusal(), signPriority(),
//   endsWithListMark(); whether two operands meet: refusalToMeet(), unitBelongsToFraction(),
//   givesUnitToUnitless(), countGivenUnit(); why they gave nothing: failureReason(),
//   noCombinationReason(), holdsNotANumber();
// - what a conversion aims at: isConversionTarget(), namesSpanEnd(), namesRangeOrRatio(),
//   targetWordAfter();
// - brackets: bracketRefusal(), holdsBracket(), unknownFunctionCalled(), bracketIsNote();
// - a function's arguments: takesTooManyNumbers(), isBracketedList().
// A rule that refuses gives the one kind of "nothing" of Refusal.h, whose reason names the rule.
// READING.md: the steps "Brackets", "Operands and operators", "Conversion" and "The line's value"
// of the order of reading, and the catalogue's rows that name these functions.

#include "Reading/LineElements.h"
#include "Reading/Refusal.h"
#include "ZaltEngine/ElementList.h"

#include <functional>
#include <optional>
#include <span>

namespace zalt {

class UnitConverter;

namespace reading {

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

// ---- Functions ------------------------------------------------------------------------------

// A function of a fixed argument count (`count`, empty for any) given more numbers than it
// reads ("sqrt 16 4"), or given several in one bracket ("log(100, 10)", whose order other tools
// take the other way round), gives nothing rather than a result of some of them: Refusal::
// TooManyNumbers. LineReading.FunctionsGivenMoreThanTheyTake.
bool takesTooManyNumbers(std::optional<int> count, qsizetype given, bool bracketedList);
// Whether a function's arguments are a list inside one bracket ("(100, 10)"): the first opens a
// bracket that it does not close.
bool isBracketedList(const QList<Element> &arguments);

} // namespace reading

} // namespace zalt
