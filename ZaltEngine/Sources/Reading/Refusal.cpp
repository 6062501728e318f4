/*
 * Maps each Refusal reason to a short error text and back. A text may hold "%1", "%2" slots.
 * refused(reason, subjects) fills those slots, while refused(reason) hands out a shared, unfilled
 * error Value built on first use. refusalOf() recovers the reason by matching a refusal's text
 * against each pattern, taking each slot to stand for any text. refusalReason() only reads the
 * error string of a value.
 */
#include "Reading/Refusal.h"

#include "ZaltEngine/IsEquatable.h"

#include <array>
#include <iterator>

namespace zalt {

namespace {

// One row per reason, in the enumeration's order.
constexpr const char *kReasons[] = {
    "values side by side",                       // SideBySide
    "unread word as operand",                    // UnreadWordAsOperand
    "operand without a value",                   // OperandWithoutValue
    "operand missing",                           // MissingOperand
    "operands that do not combine",              // OperandsDoNotCombine
    "kinds that do not meet",                    // KindsDoNotMeet
    "no exchange rate",                          // NoExchangeRate
    "%1 per %2 is no unit the engine has",       // QuotientOfKinds
    "a count of things given a unit",            // CountGivenUnit
    "ambiguous mixed number",                    // AmbiguousMixedNumber
    "grouping marks that group no three digits", // MisgroupedNumber
    "a number too small or too large to hold",   // OutOfRange
    "too many numbers for the function",         // TooManyNumbers
    "division by zero",                          // DivisionByZero
    "no number comes out",                       // NoResult
    "a bracket not closed",                      // BracketNotClosed
    "a bracket not opened",                      // BracketNotOpened
    "brackets nested too deep",                  // BracketsTooDeep
    "place not found: %1",                       // UnknownPlace
    "no such date",                              // NoSuchDate
    "not a duration",                            // NotADuration
    "no function of that sign",                  // NoSuchSign
    "too many assignment signs",                 // TooManyAssignments
    "a function without a result",               // FunctionWithoutResult
    "a word apart from its number",              // WordBeforeValue
    "a time zone without a time",                // ZoneWithoutTime
    "no amount to show",                         // NoAmount
    "a line above gives nothing",                // RefusedLineAbove
    "a scale or power apart from its number",    // SizeApart
    "no unit to convert to",                     // NoUnitToConvertTo
    "a unit the function cannot take",           // UnitNotTaken
    "no real root of a negative number",         // NoRealRoot
    "no logarithm of zero or a negative number", // NoLogarithm
    "too small to hold the digits shown",        // TooFewDigits
    "line %1 (%2) does not add to %3",           // TotalOfTwoKinds
    "unknown unit: %1",                          // UnknownUnit
    "a line too long to read",                   // LineTooLong
    "a factorial sign apart from its number",    // FactorialApart
    "more digits than a number holds",           // TooManyDigits
    "a digit its base does not have",            // DigitOutsideBase
    "a mark nothing reads: %1",                  // UnreadMark
    "unknown function: %1",                      // UnknownFunction
    "a base's prefix without a digit",           // PrefixWithoutDigits
};
// The static_assert stops the build when rows and enumerators differ in number, since every lookup
// indexes the table by the enumerator's value.
constexpr size_t kReasonCount = std::size(kReasons);
static_assert(kReasonCount == static_cast<size_t>(Refusal::PrefixWithoutDigits) + 1,
              "one short text per reason");

// Whether `text` is the text of a reason, `reason`, with some text in place of each "%n".
bool isTextOf(QStringView text, QStringView reason)
{
    // Each slot is taken as two characters, "%" and one digit. Literal pieces are found left to
    // right, each at its first occurrence after the previous match.
    qsizetype subject = reason.indexOf(u'%');
    if (subject < 0)
        return text == reason;
    const QStringView head = reason.first(subject);
    if (!text.startsWith(head))
        return false;
    qsizetype at = head.size();
    for (;;) {
        // The final size test keeps the closing words from overlapping text already matched; an
        // empty subject still passes.
        const QStringView rest = reason.sliced(subject + 2);
        const qsizetype next = rest.indexOf(u'%');
        // The last subject runs up to the reason's last words, at the text's end.
        if (next < 0)
            return text.size() - rest.size() >= at && text.endsWith(rest);
        const qsizetype found = text.indexOf(rest.first(next), at);
        if (found < 0)
            return false;
        at = found + next;
        subject += 2 + next;
    }
}

std::array<Value, kReasonCount> makeRefusals()
{
    std::array<Value, kReasonCount> refusals;
    for (size_t i = 0; i < kReasonCount; ++i)
        refusals[i] = Value::fromError(QString::fromLatin1(kReasons[i]));
    return refusals;
}

} // namespace

QString refusalText(Refusal reason)
{
    return QString::fromLatin1(kReasons[static_cast<size_t>(reason)]);
}

const Value &refused(Refusal reason)
{
    // Built on the first call only; later calls return references into this same array, which
    // lasts until the program ends.
    static const std::array<Value, kReasonCount> refusals = makeRefusals();
    return refusals[static_cast<size_t>(reason)];
}

Value refused(Refusal reason, std::initializer_list<QStringView> subjects)
{
    QString text = refusalText(reason);
    // Subjects fill "%1", "%2" and on in the order given, and replace() changes every occurrence
    // of a slot. Extra subjects find no slot, and missing ones leave their "%n" in the text.
    int n = 1;
    for (const QStringView subject : subjects)
        text.replace(QStringLiteral("%") + QString::number(n++), subject.toString());
    return Value::fromError(text);
}

// A value holding any attribute besides the error is no refusal, even when its error text matches
// a reason.
bool isRefusal(const Value &value)
{
    // A refusal holds "error" alone: most values are told apart by their count.
    return value.attributeCount() == 1 && value.hasAttribute(keys::error);
}

std::optional<Refusal> refusalOf(const Value &value)
{
    if (!isRefusal(value))
        return std::nullopt;
    const QStringView text = *value.string(keys::error);
    // Reasons are tried in enumeration order and the first match wins; the cached refusal's error
    // text serves as the pattern.
    for (size_t i = 0; i < kReasonCount; ++i) {
        const auto reason = static_cast<Refusal>(i);
        if (isTextOf(text, *refused(reason).string(keys::error)))
            return reason;
    }
    return std::nullopt;
}

std::optional<QStringView> refusalReason(const Value &value)
{
    // Unlike refusalOf(), this accepts any value with an error string, whatever else it holds. The
    // view owns no characters: it reads the string that value.string() points at.
    if (value.isEmpty())
        return std::nullopt;
    const QString *reason = value.string(keys::error);
    if (!reason)
        return std::nullopt;
    return QStringView(*reason);
}

} // namespace zalt
