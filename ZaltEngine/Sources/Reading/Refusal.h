#pragma once

// The one kind of "nothing" every rule of reading gives, with its reason: Refusal and its short
// texts (refusalText()), the value that holds one (refused(), isRefusal()) and the reason read
// back (refusalOf(), refusalReason()). READING.md: the section "Every reason".

#include "ZaltEngine/Value.h"

#include <QStringView>

#include <initializer_list>
#include <optional>

namespace zalt {

// Why the engine gives a line that holds a number no result: the one kind of "nothing" a rule
// of reading gives (the files of Reading/ hold the rules, READING.md lists them with examples).
//
// A refusal is a value whose only attribute is "error", holding the reason's short text. It has
// no number, so no formatter shows it and the grand total leaves it out; an operand, a bracket,
// an argument or a variable that holds one passes it on unchanged to what is made of it, so a
// rule gives the same nothing alone, in an operand, in brackets and through the lines that read
// it. A failed computation (a division by zero) may stay a not-a-number decimal inside
// arithmetic, but reaches the line's result as a refusal.
//
// Comments, headers, empty lines, labels and words without a number show nothing by design:
// they are no refusal and carry no reason.
enum class Refusal {
    SideBySide,
    UnreadWordAsOperand,
    OperandWithoutValue,
    MissingOperand,
    OperandsDoNotCombine,
    KindsDoNotMeet,
    NoExchangeRate,
    QuotientOfKinds,
    CountGivenUnit,
    AmbiguousMixedNumber,
    MisgroupedNumber,
    OutOfRange,
    TooManyNumbers,
    DivisionByZero,
    NoResult,
    BracketNotClosed,
    BracketNotOpened,
    BracketsTooDeep,
    UnknownPlace,
    NoSuchDate,
    NotADuration,
    NoSuchSign,
    TooManyAssignments,
    FunctionWithoutResult,
    WordBeforeValue,
    ZoneWithoutTime,
    NoAmount,
    RefusedLineAbove,
    SizeApart,
    NoUnitToConvertTo,
    UnitNotTaken,
    NoRealRoot,
    NoLogarithm,
    TooFewDigits,
    TotalOfTwoKinds,
    UnknownUnit,
    LineTooLong,
    FactorialApart,
    TooManyDigits,
    DigitOutsideBase,
    UnreadMark,
    UnknownFunction,
    PrefixWithoutDigits,
};

// The reason's short text, as zalt-eval shows it beside the line ("values side by side").
QString refusalText(Refusal reason);
// The refusal of `reason`: a value whose only attribute is "error" = refusalText(reason).
// Made once per reason and shared.
const Value &refused(Refusal reason);
// The refusal of a reason that names what it is about (a place, a unit, a line): its text with
// "%1", "%2", ... replaced by `subjects`, in order ("place not found: Atlantis").
Value refused(Refusal reason, std::initializer_list<QStringView> subjects);
// Whether `value` is a refusal (it holds "error" alone).
bool isRefusal(const Value &value);
// The reason of a refusal, read back from its text (that of any subjects it names too); empty for
// a value that is no refusal of these reasons.
std::optional<Refusal> refusalOf(const Value &value);
// The reason `value` gives: its short text; empty for a value that is no refusal.
std::optional<QStringView> refusalReason(const Value &value);

} // namespace zalt
