/*
 * Turns a line's evaluated elements into the value the line shows, or into a Refusal that names
 * the rule that stopped it. The value helpers (isPercentage, isMeasured, carriesValue) feed
 * valueOf, and lineValue runs valueOf and then refuses failed or amountless results. For an
 * operator sequence, span() cuts the elements between operator positions into operands, which
 * formOf and sequenceRefusal scan piece by piece before reduction. When two operands meet,
 * refusalToMeet and countGivenUnit decide whether they may, and failureReason or
 * noCombinationReason explain an operation that gave nothing. Bracket and argument checks count
 * nesting and read the text around brackets; the only shared state is the function-local static
 * lists and constants.
 */
#include "Reading/Operands.h"

#include "Reading/Numbers.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/StringUtilities.h"

#include <algorithm>

namespace zalt::reading {

namespace {

// The unit id of a percentage, compared by isPercentage.
const QString kPercent = QStringLiteral("percent");
// The kind a dated value is given in failureReason, so a date meets only units whose base unit id
// equals this.
const QString kSecond = QStringLiteral("second");

// What an operand without a value holds: a word nothing read ("rnet"), or typed pieces that a
// calculation inside it failed to reduce ("()").
enum class Unread { Nothing, Word, Failed };
// A typed piece that is not framing returns Failed at once, even after a Word was found; an unread
// word only records Word and scanning goes on, so a later failed piece still wins. An empty range
// gives Nothing.
Unread unreadIn(const QList<Element> &elements, ElementRange range)
{
    Unread found = Unread::Nothing;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (piece.type() && !isFraming(piece))
                return Unread::Failed;
            if (!piece.type() && isUnreadText(piece.text()))
                found = Unread::Word;
        }
    }
    return found;
}

// A "-" or "+" written against the number after it, with a space before: the number's sign
// ("Balance -200"), not an operator between the words before it and that number.
bool isSignOfNumber(const QList<Element> &elements, qsizetype at)
{
    const Value &sign = elements.at(at).value();
    // Needs an element on each side; a sign at the first or last position is never a number's sign
    // here.
    if (!(isOperator(sign, u"-") || isOperator(sign, u"+")) || at == 0 || at + 1 >= elements.size())
        return false;
    const AttributedText::Elements before = elements.at(at - 1).attributedText().elements();
    const AttributedText::Elements after = elements.at(at + 1).attributedText().elements();
    if (before.isEmpty() || after.isEmpty())
        return false;
    // The space must end the element before the sign: "Balance -200" qualifies, "Balance-200" does
    // not.
    const QStringView beforeText = before.at(before.size() - 1).text();
    if (beforeText.isEmpty() || !beforeText.back().isSpace())
        return false;
    // Only the first piece after the sign is checked, and it must be a number.
    return isPieceOfType(after.at(0), AttributedText::numberAttributeName);
}

// A decimal that is neither not-a-number nor carries a unit, as a fraction's numerator must be in
// unitBelongsToFraction().
bool isPlainNumber(const Value &value)
{
    const Decimal *d = value.decimal();
    return d && !d->isNaN() && !value.unit();
}

// Brackets nested deeper than this refuse the line: every level is one more nested evaluation
// (stack and time grow with it), and no one writes such a line by hand.
constexpr qsizetype kMaxBracketDepth = 128;

} // namespace

bool isPercentage(const Value &value)
{
    const QString *unit = value.unit();
    return unit && *unit == kPercent;
}

bool isMeasured(const Value &value)
{
    return value.unit() && !isPercentage(value);
}

// The empty value never carries one; a refusal counts through its error attribute.
bool carriesValue(const Value &value)
{
    return !value.isEmpty() &&
           (value.decimal() || value.hasAttribute(keys::date) || value.hasAttribute(keys::error));
}

Value valueOf(const ElementList &evaluated)
{
    // Decimals and dates are counted as values; other non-empty values only set the two flags.
    qsizetype values = 0;
    const Value *firstValue = nullptr;
    bool sizeApart = false;
    bool factorialApart = false;
    for (const Element &element : evaluated) {
        const Value &value = element.value();
        // Most elements are numbers, or words and signs without attributes.
        if (value.isEmpty())
            continue;
        if (!value.decimal()) {
            // The first refusal met is returned before any other rule, even when values side by
            // side were already counted.
            if (isRefusal(value))
                return value;
            if (!value.hasAttribute(keys::date)) {
                sizeApart = sizeApart || sizesNumber(value) || isFunctionSign(element);
                factorialApart = factorialApart || isFactorialSign(value);
                continue;
            }
        }
        ++values;
        // Keeps the address of the first value so the check below can tell whether it is the first
        // element's.
        firstValue = firstValue ? firstValue : &value;
    }
    // A factorial sign apart outranks values side by side: "5 ! 3" gives FactorialApart, not
    // SideBySide.
    if (firstValue && factorialApart)
        return refused(Refusal::FactorialApart);
    // "3 5": both decimals count, values is 2, so SideBySide.
    if (values > 1)
        return refused(Refusal::SideBySide);
    if (evaluated.isEmpty())
        return Value();
    const Value &first = evaluated.at(0).value();
    // "kg 5 m": the first element is the unit "kg", the first value is 5, so the first is neither
    // a size nor a function and the result is WordBeforeValue.
    if (firstValue && firstValue != &first && !first.isEmpty())
        return refused(sizesNumber(first)       ? Refusal::SizeApart
                       : first.string(keys::fn) ? Refusal::FunctionWithoutResult
                                                : Refusal::WordBeforeValue);
    // A scale word with no value at all ("thousand" alone) is not refused here; it falls through
    // as the first element.
    if (firstValue && sizeApart)
        return refused(Refusal::SizeApart);
    return first;
}

bool isTooLongToRead(QStringView line)
{
    // Trailing line-end characters are dropped first, so a line of exactly longestReadLine units
    // followed by "\r\n" is still read.
    while (!line.isEmpty() && isLineEnd(line.back().unicode()))
        line.chop(1);
    return line.size() > longestReadLine;
}

Value lineValue(const ElementList &evaluated)
{
    const Value value = valueOf(evaluated);
    // A not-a-number decimal is refused, any other decimal passes unchanged.
    if (const Decimal *decimal = value.decimal())
        return decimal->isNaN() ? refused(Refusal::NoResult) : value;
    if (holdsNotANumber(value))
        return refused(Refusal::NoResult);
    // Dates and refusals from valueOf pass through as they are.
    if (carriesValue(value))
        return value;
    const bool holdsNumber = std::any_of(evaluated.begin(), evaluated.end(), [](const Element &element) {
        return element.attributedText().hasAttributeOf(AttributedText::numberAttributeName);
    });
    // Without a number piece anywhere in the line, a unit, zone or word alone shows as valueOf
    // gave it.
    if (!holdsNumber)
        return value;
    // The order matters: empty first, then a function, then a zone, with NoAmount for anything
    // else, such as a unit alone.
    if (value.isEmpty())
        return refused(Refusal::NoAmount);
    if (value.string(keys::fn))
        return refused(Refusal::FunctionWithoutResult);
    if (value.hasAttribute(keys::timeZone))
        return refused(Refusal::ZoneWithoutTime);
    return refused(Refusal::NoAmount);
}

// Only pieces after a number count as unread text, anywhere later in the operand, not only right
// after it.
OperandForm formOf(const QList<Element> &elements, ElementRange range)
{
    OperandForm form;
    bool seenNumber = false;
    bool numberFirst = false;
    bool seenTyped = false;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (!piece.type()) {
                if (seenNumber && isUnreadText(piece.text()))
                    form.unreadText = true;
                continue;
            }
            if (isPieceOfType(piece, AttributedText::numberAttributeName)) {
                // Stays true once the first typed piece is a number: "4 kg" sets unitAfterNumber,
                // "$4" does not, since its unit piece is typed before the number.
                numberFirst = numberFirst || !seenTyped;
                seenNumber = true;
            } else if (numberFirst && isPieceOfType(piece, AttributedText::unitAttributeName)) {
                form.unitAfterNumber = true;
            }
            seenTyped = true;
        }
    }
    return form;
}

// Operand g runs from after operator g - 1 to operator g, or to the end for the last; g must not
// exceed the operator count. With operators at 2 and 5 among 8 elements, g = 1 gives {3, 2} and g
// = 2 gives {6, 2}.
ElementRange OperatorSequence::span(qsizetype g) const
{
    const qsizetype operators = static_cast<qsizetype>(operatorAt.size());
    // Adjacent operators give a span of length 0.
    const qsizetype from = g == 0 ? 0 : operatorAt[g - 1] + 1;
    const qsizetype to = g < operators ? operatorAt[g] : elements.size();
    return ElementRange{from, to - from};
}

// Walks characters backwards from the range's end across element and piece boundaries; the first
// non-space character decides. "7, " is true, "7," is false, and a range of only white space is
// false.
bool endsWithListMark(const QList<Element> &elements, ElementRange range)
{
    bool spaceAfter = false;
    for (qsizetype i = range.end() - 1; i >= range.location; --i) {
        const AttributedText::Elements pieces = elements.at(i).attributedText().elements();
        for (qsizetype k = pieces.size() - 1; k >= 0; --k) {
            const QStringView text = pieces.at(k).text();
            for (qsizetype c = text.size() - 1; c >= 0; --c) {
                if (!text.at(c).isSpace())
                    return spaceAfter && text.at(c) == u',';
                spaceAfter = true;
            }
        }
    }
    return false;
}

namespace {

// Whether operand g of `sequence` is what a conversion word aims at, and names a unit: "30 C in F",
// "100 km/h in mph".
bool namesTargetUnit(const OperatorSequence &sequence, qsizetype g)
{
    // Only the "in" operator is checked here, and targetWordAfter() reads just the operands before
    // operand g.
    if (g == 0 || !isOperator(sequence.elements.at(sequence.operatorAt[g - 1]).value(), u"in"))
        return false;
    return targetWordAfter(sequence.operands.first(static_cast<size_t>(g)), sequence.givesMoment) ==
           TargetWord::Unit;
}

// The words nothing read in `range`, as written, with single spaces.
QString unreadWords(const QList<Element> &elements, ElementRange range)
{
    QString text;
    for (qsizetype i = range.location; i < range.end(); ++i) {
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (!piece.type())
                text += piece.text();
        }
    }
    // simplified() joins the pieces and collapses runs of white space to single spaces.
    return text.simplified();
}

} // namespace

std::optional<Value> sequenceRefusal(const OperatorSequence &sequence)
{
    const qsizetype count = static_cast<qsizetype>(sequence.operands.size());
    const qsizetype operators = static_cast<qsizetype>(sequence.operatorAt.size());
    const QList<Element> &elements = sequence.elements;
    // Marks beside any operator are checked before every other rule, so "1m -> 45ft" gives
    // UnreadMark whatever its operands hold.
    for (const qsizetype at : sequence.operatorAt) {
        if (const std::optional<QChar> mark = unreadMarkBeside(elements, at))
            return refused(Refusal::UnreadMark, {QStringView(&*mark, 1)});
    }
    for (qsizetype g = 0; g + 1 < count; ++g) {
        const Value &sign = elements.at(sequence.operatorAt[g]).value();
        // "(3, -7)": both operands hold values and the left one's span ends in ", ", so the sign
        // is read as the next value's and the pair is SideBySide.
        if ((isOperator(sign, u"-") || isOperator(sign, u"+")) && !sequence.operands[g].isEmpty() &&
            !sequence.operands[g + 1].isEmpty() && endsWithListMark(elements, sequence.span(g)))
            return refused(Refusal::SideBySide);
    }
    for (qsizetype g = 0; g < count; ++g) {
        const ElementRange span = sequence.span(g);
        const Value &operand = sequence.operands[g];
        // A decimal operand is never SizeApart; only a scale or power word that no number took.
        if (!operand.isEmpty() && !operand.decimal() && sizesNumber(operand))
            return refused(Refusal::SizeApart);
        if (!operand.isEmpty() && isFactorialSign(operand))
            return refused(Refusal::FactorialApart);
        // An operator word reads the value right after it: a word nothing reads there is its
        // operand, whatever number follows ("2 plus tax 5").
        if (g > 0 && !operand.isEmpty() && isWordOperator(elements.at(sequence.operatorAt[g - 1])) &&
            !isOperator(elements.at(sequence.operatorAt[g - 1]).value(), u"in") &&
            edgeOf(elements, span, false) == Edge::Word)
            return refused(Refusal::UnreadWordAsOperand);
        // Past here, only operands that have text but no value are examined.
        if (span.length == 0 || !sequence.operands[g].isEmpty())
            continue;
        const Unread unread = unreadIn(elements, span);
        if (unread == Unread::Failed)
            return refused(Refusal::OperandWithoutValue);
        if (unread == Unread::Nothing)
            continue;
        // A target unit is checked before the general word rule, so "30 C in F" names "F" instead
        // of giving UnreadWordAsOperand.
        if (namesTargetUnit(sequence, g))
            return refused(Refusal::UnknownUnit, {unreadWords(elements, span)});
        // The operator before it, of which it is the right operand.
        const bool afterOperator = g > 0;
        // The operator after it, of which it is the left operand.
        const bool beforeOperator = g < count - 1 && !isSignOfNumber(elements, sequence.operatorAt[g]);
        if (afterOperator || beforeOperator)
            return refused(Refusal::UnreadWordAsOperand);
    }
    // An operator with no operand before it is a sign only where a sign is written ("2 * -3"),
    // never as a word ("minus 5", "2 * minus 3").
    for (qsizetype i = 0; i < operators && i < count; ++i) {
        if (!sequence.operands[i].isEmpty())
            continue;
        const Element &operation = elements.at(sequence.operatorAt[i]);
        const bool word = isWordOperator(operation);
        const bool sign = isOperator(operation.value(), u"-") || isOperator(operation.value(), u"+");
        // "2 ** 3": the empty operand between the two stars sits after "2", and its operator "*"
        // is no sign, so MissingOperand. "-3" at the start passes; "minus 5" is refused because it
        // is a word minus.
        if ((i > 0 && (word || !sign)) || (word && isOperator(operation.value(), u"-")))
            return refused(Refusal::MissingOperand);
    }
    return std::nullopt;
}

std::optional<qint64> signPriority(const Value &operatorValue, const Value &leftOperand,
                                   qsizetype signsBefore)
{
    // Only a "-" or "+" with nothing on its left gets a sign priority.
    if (!leftOperand.isEmpty() || !(isOperator(operatorValue, u"-") || isOperator(operatorValue, u"+")))
        return std::nullopt;
    // Above every operator's own; ties go to the leftmost, so a later sign of a run goes first.
    constexpr qint64 signs = 1000;
    // "--2": the first sign gets 1000 and the second 1001, so the sign nearest the number reduces
    // first.
    return signs + signsBefore;
}

namespace {

// Whether the operator reads its operands digit by digit.
bool readsEveryDigit(const QString *operatorId)
{
    static const QStringList operators = {QStringLiteral("mod"),        QStringLiteral("and"),
                                          QStringLiteral("or"),         QStringLiteral("xor"),
                                          QStringLiteral("left_shift"), QStringLiteral("right_shift")};
    // A null operator id is never one of them.
    return operatorId && operators.contains(*operatorId);
}

// Whether the whole part of a number holds more digits than a number keeps: 1E38 or more.
bool lostWholeDigits(const Value &value)
{
    // Parsed once; not-a-number and non-decimal values never count.
    static const Decimal heldWhole = Decimal::fromString(u"1e38");
    const Decimal *number = value.decimal();
    return number && !number->isNaN() && (*number >= heldWhole || *number <= heldWhole.negated());
}

} // namespace

std::optional<Refusal> refusalToMeet(const QString *operatorId, const Value &lhs, OperandForm leftForm,
                                     const Value &rhs, OperandForm rightForm, const UnitConverter &units)
{
    // Checked first, so "2^130 mod 3" is TooManyDigits before any rule about units.
    if (readsEveryDigit(operatorId) && (lostWholeDigits(lhs) || lostWholeDigits(rhs)))
        return Refusal::TooManyDigits;
    if (leftForm.unreadText && unitBelongsToFraction(operatorId, lhs, rhs, rightForm))
        return Refusal::CountGivenUnit;
    // A side counts as unread only when it has no unit of its own.
    const bool leftUnread = leftForm.unreadText && !lhs.unit();
    const bool rightUnread = rightForm.unreadText && !rhs.unit();
    if (!(leftUnread && isMeasured(rhs)) && !(rightUnread && isMeasured(lhs)))
        return std::nullopt;
    // A count of things times a price, or a price shared among them, is money.
    const QString *unit = leftUnread ? rhs.unit() : lhs.unit();
    const bool price = operatorId && units.isCurrency(*unit);
    // "3 people * $20" and "$60 / 3 people" pass; "6 people / $2" has the count on the left of a
    // division and gives CountGivenUnit, as does any pairing with a null operator.
    if (price && (isOperator(operatorId, u"*") || (isOperator(operatorId, u"/") && rightUnread)))
        return std::nullopt;
    return Refusal::CountGivenUnit;
}

bool unitBelongsToFraction(const QString *operatorId, const Value &lhs, const Value &rhs,
                           OperandForm rightForm)
{
    // Needs the right side to be a measured decimal with its unit written after its number, and
    // the left a plain number.
    return isOperator(operatorId, u"/") && rightForm.unitAfterNumber && isPlainNumber(lhs) && rhs.decimal() &&
           isMeasured(rhs);
}

bool givesUnitToUnitless(const QString &operatorId)
{
    // isOperator takes a pointer, hence the address of the reference.
    return isOperator(&operatorId, u"in") || isOperator(&operatorId, u"+") || isOperator(&operatorId, u"-");
}

bool countGivenUnit(const QString *operatorId, const Value &lhs, OperandForm leftForm, const Value &rhs,
                    OperandForm rightForm, const Value &result)
{
    // Refused only when the result actually has a unit and an unread side had none.
    return operatorId && givesUnitToUnitless(*operatorId) && result.unit() &&
           ((leftForm.unreadText && !lhs.unit()) || (rightForm.unreadText && !rhs.unit()));
}

bool holdsNotANumber(const Value &value)
{
    if (const Decimal *decimal = value.decimal(); decimal && decimal->isNaN())
        return true;
    // The date is read only where the attribute is present; an invalid date counts as not a
    // number.
    const std::optional<Date> date = value.hasAttribute(keys::date) ? value.date(keys::date) : std::nullopt;
    return date && !date->isValid();
}

Refusal noCombinationReason(const Value &lhs, const Value &rhs, const UnitConverter &units)
{
    const QString *leftUnit = lhs.unit();
    const QString *rightUnit = rhs.unit();
    // Both sides must be currencies; any other pair is OperandsDoNotCombine.
    if (leftUnit && rightUnit && units.isCurrency(*leftUnit) && units.isCurrency(*rightUnit))
        return Refusal::NoExchangeRate;
    return Refusal::OperandsDoNotCombine;
}

Refusal failureReason(const QString *operatorId, const Value &lhs, const Value &rhs,
                      const UnitConverter &units)
{
    // Two quantities (or a date and an amount) whose kinds do not convert into each other.
    const QString *leftUnit = lhs.unit();
    const QString *rightUnit = rhs.unit();
    // Percentages are skipped, so "5 kg + 10%" never reaches the kind comparison.
    if (leftUnit && rightUnit && !isPercentage(lhs) && !isPercentage(rhs)) {
        const auto kindOf = [&units](const Value &value, const QString &unit) {
            // A dated value compares as seconds, so "today + 5 m" differs from the metre's base
            // and gives KindsDoNotMeet.
            return value.hasAttribute(keys::date) ? std::optional<QString>(kSecond) : units.baseUnitId(unit);
        };
        // Two units whose base unit ids are both empty compare equal and pass on.
        if (kindOf(lhs, *leftUnit) != kindOf(rhs, *rightUnit))
            return Refusal::KindsDoNotMeet;
        // Two currencies, one of them without a rate.
        if (units.isCurrency(*leftUnit) && units.isCurrency(*rightUnit))
            return Refusal::NoExchangeRate;
    }
    // Operators that divide by one operand, or by a part of it ("0% of what is 10").
    static const QStringList dividing = {QStringLiteral("/"),
                                         QStringLiteral("mod"),
                                         QStringLiteral("percent_of_what_is"),
                                         QStringLiteral("percent_on_what_is"),
                                         QStringLiteral("percent_off_what_is"),
                                         QStringLiteral("as_a_percent_of"),
                                         QStringLiteral("as_a_percent_on"),
                                         QStringLiteral("as_a_percent_off")};
    // The four plain operations on two numbers fail, but for a division by zero, only where the
    // result leaves the decimal's range ("1e-100 * 1e-100", "1e100 * 1e100"); so does a
    // percentage of a number ("5% of 1e-127").
    static const QStringList plain = {QStringLiteral("+"),          QStringLiteral("-"),
                                      QStringLiteral("*"),          QStringLiteral("/"),
                                      QStringLiteral("percent_of"), QStringLiteral("percent_on"),
                                      QStringLiteral("percent_off")};
    const Decimal *left = lhs.decimal();
    const Decimal *right = rhs.decimal();
    const bool numbers = left && !left->isNaN() && right && !right->isNaN();
    // A power fails where a negative number has no real root of the exponent's fraction ("(-8)^0.5"),
    // where it divides by zero ("0^-1"), and otherwise only beyond the range ("2^600", "2^-500").
    if (numbers && isOperator(operatorId, u"^")) {
        // A negative base with an exponent that rounds to something else: "(-8)^0.5" has 0.5
        // rounding to 0 or 1, not 0.5, so NoRealRoot.
        if (left->isNegative() && !(right->rounded(0, platform::RoundingMode::Plain) == *right))
            return Refusal::NoRealRoot;
        // "0^-1" is DivisionByZero; "2^600" or "2^-500" is OutOfRange.
        return left->isZero() && right->isNegative() ? Refusal::DivisionByZero : Refusal::OutOfRange;
    }
    // A division by zero is excluded here so that "10 / 0" reaches the dividing list and gives
    // DivisionByZero.
    if (operatorId && plain.contains(*operatorId) && numbers && !(*operatorId == u"/" && right->isZero()))
        return Refusal::OutOfRange;
    // Reached also when an operand is no number, so "/" with a failed operand reports
    // DivisionByZero.
    if (operatorId && dividing.contains(*operatorId))
        return Refusal::DivisionByZero;
    return Refusal::NoResult;
}

bool holdsBracket(const ElementList &elements)
{
    return std::any_of(elements.begin(), elements.end(),
                       [](const Element &element) { return element.value().string(keys::parenthesis); });
}

std::optional<QString> unknownFunctionCalled(const QList<Element> &elements, qsizetype bracket)
{
    // The element before the bracket must have read as nothing.
    if (bracket == 0 || !elements.at(bracket - 1).value().isEmpty())
        return std::nullopt;
    const AttributedText::Elements pieces = elements.at(bracket - 1).attributedText().elements();
    // Its last piece must be untyped text; a typed piece such as a number is no call.
    if (pieces.isEmpty() || pieces.at(pieces.size() - 1).type())
        return std::nullopt;
    const QStringView text = pieces.at(pieces.size() - 1).text();
    qsizetype start = text.size();
    // Takes the trailing run of letters, digits and underscores: "hypot2(" gives "hypot2", while
    // "foo (" gives an empty word because the space ends the run.
    while (start > 0 && (text[start - 1].isLetterOrNumber() || text[start - 1] == u'_'))
        --start;
    const QStringView word = text.sliced(start);
    // A run of digits alone, as in "12(", names no function.
    if (std::none_of(word.begin(), word.end(), [](QChar c) { return c.isLetter(); }))
        return std::nullopt;
    return word.toString();
}

std::optional<Refusal> bracketRefusal(const ElementList &elements)
{
    qsizetype level = 0;
    qsizetype deepest = 0;
    for (const Element &element : elements) {
        const QString *bracket = element.value().string(keys::parenthesis);
        if (!bracket)
            continue;
        if (isBracket(*bracket, u'(')) {
            // deepest tracks the highest level reached, checked only after the whole scan.
            deepest = std::max(deepest, ++level);
        } else if (isBracket(*bracket, u')') && --level < 0) {
            // A closing bracket below level 0 refuses at once, so ")(" gives BracketNotOpened
            // before depth or closing is checked.
            return Refusal::BracketNotOpened;
        }
    }
    // 128 levels pass and 129 refuse.
    if (deepest > kMaxBracketDepth)
        return Refusal::BracketsTooDeep;
    if (level > 0)
        return Refusal::BracketNotClosed;
    return std::nullopt;
}

bool takesTooManyNumbers(std::optional<int> count, qsizetype given, bool bracketedList)
{
    // An empty count never refuses. "sqrt 16 4" is 2 numbers for a count of 1; "log(100, 10)" with
    // 2 numbers in one bracketed list refuses even for a count of 2.
    return count && (given > *count || (given > 1 && bracketedList));
}

bool isBracketedList(const QList<Element> &arguments)
{
    if (arguments.isEmpty())
        return false;
    // "(100," starts with a bracket it does not close and is a list; "(100)" is not.
    const QString first = arguments.front().attributedText().compoundString().trimmed();
    return first.startsWith(u'(') && !first.endsWith(u')');
}

} // namespace zalt::reading
