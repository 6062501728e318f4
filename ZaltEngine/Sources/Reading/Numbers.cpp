/*
 * Reads numbers, literals and the words and signs around them in a line, each function answering
 * one question about a line's element list, a single character or a literal string. The answers
 * come back as a flag, an optional result or a Refusal that names why a line gives nothing. Scans
 * over elements step past elements that are white space alone (isWhiteSpace()) and lean on
 * holdsUnreadWord() and edgeOf() from LineElements for what a neighbouring word is. Calls share no
 * state beyond the constant kSecond and one function-local static list, so they can be made in any
 * order.
 */
#include "Reading/Numbers.h"

#include "Core/DecimalParser.h"
#include "Reading/LineElements.h"
#include "Reading/Operands.h"
#include "Units/SpatialUnits.h"
#include "Units/UnitConverter.h"
#include "ZaltEngine/IsEquatable.h"

#include <algorithm>

namespace zalt::reading {

namespace {

// durationOf() takes a value as a duration only when its unit's base unit id equals this string.
const QString kSecond = QStringLiteral("second");

// The plain pieces of [from, to), lower-cased, with single spaces; empty when an element there
// carries a value.
std::optional<QString> plainWords(const QList<Element> &elements, qsizetype from, qsizetype to)
{
    QString text;
    for (qsizetype i = from; i < to; ++i) {
        // The first element carrying a value ends the scan, so an amount standing between two
        // others keeps the range from being plain words.
        if (!elements.at(i).value().isEmpty())
            return std::nullopt;
        text += elements.at(i).attributedText().compoundString();
    }
    // simplified() trims and collapses white space, so " And  " becomes "and", ready for
    // joinsOneAmount() to split.
    return text.toLower().simplified();
}

} // namespace

std::optional<std::pair<int, int>> vulgarFraction(QChar c)
{
    // ASCII characters are turned away before any decomposition is asked for.
    if (c.unicode() < 0x80 || c.decompositionTag() != QChar::Fraction)
        return std::nullopt;
    // Written "1⁄2", with the fraction slash, in the character's decomposition.
    const QString written = c.decomposition();
    // A slash that is missing (-1) or first (0) leaves both read flags false, so the character
    // yields empty.
    const qsizetype slash = written.indexOf(QChar(0x2044));
    bool numeratorRead = false;
    bool denominatorRead = false;
    const int numerator = slash > 0 ? QStringView(written).first(slash).toInt(&numeratorRead) : 0;
    const int denominator = slash > 0 ? QStringView(written).sliced(slash + 1).toInt(&denominatorRead) : 0;
    // An empty tail after the slash fails toInt(), so a numerator alone gives empty; a zero
    // denominator is refused here, before anything divides by it.
    if (!numeratorRead || !denominatorRead || denominator <= 0 || numerator < 0)
        return std::nullopt;
    return std::pair(numerator, denominator);
}

bool holdsMoreDigitsThanANumber(QStringView literal)
{
    // Digits are counted by their place among digits only, so points, grouping marks and other
    // characters never widen the span: in "00123.00" the nonzero digits sit at digit places 2 to
    // 4, a span of 3.
    qsizetype digits = 0;
    qsizetype first = -1;
    qsizetype last = -1;
    for (const QChar c : literal) {
        if (c == u'e' || c == u'E')
            break;
        if (!c.isDigit())
            continue;
        if (c.digitValue() != 0) {
            // first is set once, at the first nonzero digit; last follows every nonzero digit, so
            // zeros on either end are not counted but zeros inside are.
            first = first < 0 ? digits : first;
            last = digits;
        }
        ++digits;
    }
    return first >= 0 && last - first + 1 > Decimal::kMaxDigits;
}

namespace {

// Whether `c` is a digit of `base` (2, 8 or 16), in either case.
bool isDigitOfBase(QChar c, int base)
{
    const char16_t u = c.unicode();
    // Letters map to 10 and up and any other character maps to `base` itself, so only values below
    // the base pass: 'f' (15) is a digit of 16, 'g' (16) is not, and '8' is not a digit of 8.
    const int value = u >= u'0' && u <= u'9'   ? u - u'0'
                      : u >= u'a' && u <= u'z' ? u - u'a' + 10
                      : u >= u'A' && u <= u'Z' ? u - u'A' + 10
                                               : base;
    return value < base;
}

} // namespace

std::optional<QString> prefixedDigits(QStringView literal, int base)
{
    const auto isDigit = [base](QChar c) { return isDigitOfBase(c, base); };
    // The first two characters are skipped unchecked as the prefix; std::min keeps a literal
    // shorter than two from slicing past its end.
    const QStringView written = literal.sliced(std::min<qsizetype>(2, literal.size()));
    QString digits;
    for (qsizetype i = 0; i < written.size(); ++i) {
        const QChar c = written[i];
        // An underscore is dropped only with a digit of the base on both sides: "0x0000_00ff"
        // gives "000000ff", while "0x_ff" or a doubled underscore falls to the check below and
        // gives empty.
        const bool grouping = c == u'_' && i > 0 && i + 1 < written.size() && isDigit(written[i - 1]) &&
                              isDigit(written[i + 1]);
        if (grouping)
            continue;
        if (!isDigit(c))
            return std::nullopt;
        digits.append(c);
    }
    // A prefix alone ("0x") leaves no digits and gives empty.
    return digits.isEmpty() ? std::nullopt : std::optional<QString>(digits);
}

Refusal unreadPrefixedReason(QStringView literal, int base)
{
    // Only the first character after the prefix is checked: a digit of the base there means digits
    // began and a later character broke them ("0b012"); anything else means none followed the
    // prefix ("0x_ff", "0xZZ").
    return literal.size() > 2 && isDigitOfBase(literal[2], base) ? Refusal::DigitOutsideBase
                                                                 : Refusal::PrefixWithoutDigits;
}

Refusal unreadLiteralReason(const DecimalParser &parser, QStringView literal)
{
    // A literal whose grouping the parser accepts is taken to have failed on its range instead.
    return parser.groupsDigits(literal) ? Refusal::OutOfRange : Refusal::MisgroupedNumber;
}

bool whiteSpaceGroupsDigits(const QLocale &locale)
{
    const QString mark = locale.groupSeparator();
    // The emptiness check matters because std::all_of is true on an empty string, which would make
    // a locale without a grouping mark group by spaces.
    return !mark.isEmpty() && std::all_of(mark.cbegin(), mark.cend(), [](QChar c) { return c.isSpace(); });
}

std::optional<Decimal> mixedNumber(const Decimal &whole, const Decimal &top, const Decimal &bottom,
                                   qsizetype topDigits, bool spacesGroup)
{
    constexpr platform::RoundingBehavior engine = platform::RoundingBehavior::engine();
    // A zero denominator is refused before dividing, and top < bottom keeps only proper fractions.
    if (bottom.isZero() || !(top < bottom))
        return std::nullopt;
    // (whole × bottom + top) / bottom: one rounding.
    const Decimal mixed =
        Decimal::divide(Decimal::add(Decimal::multiply(whole, bottom, engine), top, engine), bottom, engine);
    // Worked case "1 250/500": mixed is (1×500+250)/500 = 1.5, grouped is (1×1000+250)/500 = 2.5,
    // so they differ and the reading is empty; the two agree only when the whole is zero.
    if (topDigits == 3 && spacesGroup) {
        // White space before three digits also groups them with the whole ("1 250").
        const Decimal grouped = Decimal::divide(
            Decimal::add(Decimal::multiply(whole, Decimal(std::int64_t{1000}), engine), top, engine), bottom,
            engine);
        if (!(grouped == mixed))
            return std::nullopt;
    }
    return mixed;
}

bool unitMeasuresRate(const QList<Element> &elements, qsizetype number, qsizetype unit,
                      const QSet<QString> &rateWords)
{
    if (rateWords.isEmpty())
        return false;
    // The plain text after the number's last typed piece, that of the elements between (which
    // carry no value), and the plain text before the unit's first typed piece, in order; false
    // when an element between carries a value.
    const auto forEachBetween = [&](const auto &visit) {
        // Walking back over the number's trailing untyped pieces finds where its plain text after
        // the last typed piece begins.
        const AttributedText::Elements numberPieces = elements.at(number).attributedText().elements();
        qsizetype after = numberPieces.size();
        while (after > 0 && !numberPieces.at(after - 1).type())
            --after;
        for (qsizetype k = after; k < numberPieces.size(); ++k)
            visit(numberPieces.at(k).text());
        for (qsizetype i = number + 1; i < unit; ++i) {
            // Returning false stops the visit at the first element between that carries a value,
            // and the caller then answers false.
            if (!elements.at(i).value().isEmpty())
                return false;
            for (const AttributedTextElement &piece : elements.at(i).attributedText().elements())
                visit(piece.text());
        }
        // Only the unit's leading plain pieces count; its first typed piece ends them.
        for (const AttributedTextElement &piece : elements.at(unit).attributedText().elements()) {
            if (piece.type())
                break;
            visit(piece.text());
        }
        return true;
    };
    // Most units stand right after their number, or with white space between: no word at all.
    bool letters = false;
    // The first pass only looks for a letter, so a unit after nothing or after white space ("5
    // kg") answers false before any string is built.
    if (!forEachBetween([&](QStringView text) {
            letters = letters || std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
        }) ||
        !letters)
        return false;
    QString between;
    forEachBetween([&](QStringView text) { between += text; });
    // section(u' ', -1) keeps the last word written: " per " gives "per", " for each " gives
    // "each", and only that word is looked up.
    return rateWords.contains(between.toLower().simplified().section(u' ', -1));
}

bool unitBelongsToNextNumber(const QList<Element> &elements, qsizetype number, qsizetype unit)
{
    // There must be at least one element between number and unit, and one element after the unit.
    if (!(unit > number + 1 && unit + 1 < elements.size()))
        return false;
    const Value &next = elements.at(unit + 1).value();
    // Worked case "Room 12 $80" with 12 at 0 and "$" at 2: element 3 holds a number and no unit,
    // so the unit goes to it.
    return next.decimal() && !next.unit();
}

bool alikeQuantities(const Value &first, const Value &second, const UnitConverter &units)
{
    const QString *firstUnit = first.unit();
    const QString *secondUnit = second.unit();
    // Percentages are excluded even when they carry a unit id.
    if (!firstUnit || !secondUnit || isPercentage(first) || isPercentage(second))
        return false;
    const std::optional<QString> base = units.baseUnitId(*firstUnit);
    // A base id missing on either side compares unequal, so unknown units never join.
    return base && base == units.baseUnitId(*secondUnit);
}

std::optional<QString> unitOfFunctionResult(const QString &unitId, int degree, const UnitConverter &units)
{
    if (degree == 0)
        return unitId;
    // A root needs the unit's spatial dimension to equal its degree; a negative degree takes no
    // unit at all.
    if (degree < 0 || spatialDimension(units, unitId) != degree)
        return std::nullopt;
    return lengthOf(units, unitId, degree);
}

bool joinsOneAmount(const QList<Element> &elements, qsizetype from, qsizetype to,
                    const QSet<QString> &joiningWords)
{
    // Empty when any element in the range carries a value.
    const std::optional<QString> words = plainWords(elements, from, to);
    if (!words)
        return false;
    QString rest = *words;
    // Commas become spaces so "1 hour, 30 minutes" splits into words; a range of only white space
    // holds no word and answers true.
    rest.replace(u',', u' ');
    for (const QString &word : rest.split(u' ', Qt::SkipEmptyParts)) {
        if (!joiningWords.contains(word))
            return false;
    }
    return true;
}

bool endsSentence(QStringView line, qsizetype at,
                  const std::function<bool(QStringView)> &namesValueOrFunction)
{
    qsizetype end = at;
    // Worked case "Wow! 50" with `at` 3: no space to skip, the letters run back to 0, and "Wow"
    // ends a sentence unless it names a value or function; in "5!" or "4 !" no letter precedes, so
    // start equals end and it is false.
    while (end > 0 && line[end - 1].isSpace())
        --end;
    qsizetype start = end;
    while (start > 0 && line[start - 1].isLetter())
        --start;
    return start < end && !namesValueOrFunction(line.sliced(start, end - start));
}

qsizetype nextNonBlank(const QList<Element> &elements, qsizetype from)
{
    // Returns the list's size when only white space remains, so callers must check before
    // indexing.
    while (from < elements.size() && isWhiteSpace(elements.at(from)))
        ++from;
    return from;
}

bool isWhiteSpace(const Element &element)
{
    if (!element.value().isEmpty())
        return false;
    // An element with no pieces counts as white space; a typed piece counts against it even when
    // its text is blank.
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        if (piece.type())
            return false;
        const QStringView text = piece.text();
        if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
            return false;
    }
    return true;
}

std::optional<qsizetype> valueBeforePower(const QList<Element> &elements, qsizetype sign)
{
    qsizetype at = sign - 1;
    while (at >= 0 && isWhiteSpace(elements.at(at)))
        --at;
    // The nearest element before the sign, past white space, must hold a number.
    if (at < 0 || !elements.at(at).value().decimal())
        return std::nullopt;
    // A superscript against a unit's letters ("m²" that no unit took whole) belongs to the unit.
    if (at == sign - 1) {
        std::optional<QString> lastType;
        for (const AttributedTextElement &piece : elements.at(at).attributedText().elements())
            lastType = piece.type();
        if (lastType == AttributedText::unitAttributeName)
            return std::nullopt;
    }
    // A unit before the number ("$5²") makes a quantity, whose power is none of a plain number.
    qsizetype before = at - 1;
    while (before >= 0 && isWhiteSpace(elements.at(before)))
        --before;
    // A unit with no number just before the number ("$5²") makes a quantity, so the power is not
    // taken.
    if (before >= 0 && elements.at(before).value().unit() && !elements.at(before).value().decimal())
        return std::nullopt;
    return at;
}

LeadingScale leadingScaleReading(const QList<Element> &elements, qsizetype scale)
{
    qsizetype before = scale - 1;
    while (before >= 0 && isWhiteSpace(elements.at(before)))
        --before;
    // A word nothing read before the scale word decides prose first, whatever follows ("Paid twice
    // 30").
    if (before >= 0 && elements.at(before).value().isEmpty() && holdsUnreadWord(elements.at(before)))
        return {LeadingScale::Prose};
    qsizetype at = scale + 1;
    while (at < elements.size() && isWhiteSpace(elements.at(at)))
        ++at;
    // Nothing but white space after the scale word leaves it apart.
    if (at == elements.size())
        return {LeadingScale::Apart};
    const Value &next = elements.at(at).value();
    if (next.decimal())
        return {LeadingScale::Sizes, at};
    // A valueless element whose first edge is a word makes it prose ("Double room 120"); anything
    // else is apart.
    if (next.isEmpty() && edgeOf(elements, ElementRange{at, 1}, false) == Edge::Word)
        return {LeadingScale::Prose};
    return {LeadingScale::Apart};
}

bool scaleWordIsProse(const QList<Element> &elements, qsizetype scale)
{
    const auto holdsValue = [](const Element &element) { return !element.value().isEmpty(); };
    // Any value before the scale word keeps it from being prose, even when a word follows.
    return std::none_of(elements.begin(), elements.begin() + scale, holdsValue) &&
           leadingScaleReading(elements, scale).reading == LeadingScale::Prose;
}

Refusal functionFailureReason(const QString &function, const QList<Value> &arguments)
{
    // A missing or non-number argument gives null, which both tests below treat as not failing.
    const auto argument = [&arguments](qsizetype index) -> const Decimal * {
        return index < arguments.size() ? arguments.at(index).decimal() : nullptr;
    };
    const auto negative = [](const Decimal *x) { return x && x->isNegative(); };
    const auto notPositive = [](const Decimal *x) { return x && (x->isNegative() || x->isZero()); };
    // "root" takes its degree first; a negative radicand has a real root of odd degree only.
    if ((function == u"sqrt" && negative(argument(0))) || (function == u"root" && negative(argument(1))))
        return Refusal::NoRealRoot;
    // "log" takes its base first.
    if ((function == u"ln" && notPositive(argument(0))) ||
        (function == u"log" && (notPositive(argument(0)) || notPositive(argument(1)))))
        return Refusal::NoLogarithm;
    // Built once on first call and reused.
    static const QStringList failOnlyBeyondRange = {QStringLiteral("fact"), QStringLiteral("root"),
                                                    QStringLiteral("sinh"), QStringLiteral("cosh")};
    return failOnlyBeyondRange.contains(function) ? Refusal::OutOfRange : Refusal::NoResult;
}

bool losesDigitsShown(const Value &value, bool shown)
{
    const Decimal *number = value.decimal();
    // A value the formatters showed never counts as losing digits, and a not-a-number is left to
    // other refusals.
    return !shown && number && !number->isNaN() && number->heldDigits() < Decimal::kMaxDigits;
}

std::optional<Value> durationOf(const Value &value, const UnitConverter &units)
{
    const QString *unit = value.unit();
    // A value marked as a date, or a unit whose base is not the second, is no duration.
    if (!unit || value.hasAttribute(keys::date) || units.baseUnitId(*unit) != kSecond)
        return std::nullopt;
    // A time unit alone is one of it ("a week ago").
    if (!value.decimal())
        return value.with(IsEquatable(Decimal::one()), keys::decimal);
    // A not-a-number quantity of time is refused; any other is returned as it stands.
    if (value.decimal()->isNaN())
        return std::nullopt;
    return value;
}

} // namespace zalt::reading
