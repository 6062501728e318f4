#pragma once

// The rules of reading that make a word of a label prose, by where it stands and how it is
// written, before any other step reads it (LabelWordsEvaluator asks isLabelWord()):
// - an operator word beside a word: operatorWordIsProse(), and after a value
//   operatorWordAsksAfterValue() (kOperatorWordsAfterAValue);
// - a unit or currency before its number: unitBeforeNumberIsProse(), writesMoney();
// - a one-letter unit or constant after a word: oneLetterUnitIsProse(), oneLetterConstantIsProse();
// - a function word before words: functionWordIsProse(); a common word of the line's language:
//   commonWordIsProse();
// - a symbol that is a word of the language: symbolWordReading() (kSymbolsThatAreWords);
// - a unit after a preposition: unitAfterPrepositionIsProse() (kPrepositions);
// - an "&" between words: ampersandIsProse().
// READING.md: the step "Labels and prose" of the order of reading, the section "Labels", and the
// catalogue's rows that name these functions.

#include "ZaltEngine/ElementList.h"

#include <QLocale>
#include <QStringView>

#include <functional>

namespace zalt {

class UnitConverter;

namespace reading {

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
//     flour"; "10 of subtotal" asks), is one reviewed list, kOperatorWordsAfterAValue in Labels.cpp,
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
//   language, kSymbolsThatAreWords in Labels.cpp, each with its reason; where the word is a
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

} // namespace reading

} // namespace zalt
