#include "Extraction/NumberExtractors.h"

#include "Core/DecimalParser.h"
#include "Core/Localizer.h"
#include "Extraction/LiteralScanner.h"
#include "Extraction/ScientificParser.h"
#include "Extraction/StringExtractor.h"
#include "Operations/OperatorCollection.h"
#include "Reading/Numbers.h"
#include "ZaltEngine/IsEquatable.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <vector>

namespace zalt {

namespace {

// The literal's stretch of its line as a number piece: it reads the line's characters, as the
// merge would have it do anyway, so no copy of them is made.
Element numberPiece(const QString &line, TextRange range, Value value)
{
    return Element(std::move(value), AttributedText(line, range, AttributedText::numberAttributeName));
}

Value inNumeralSystem(const Value &value, const QString &nsystem)
{
    return value.with(IsEquatable(nsystem), keys::nsystem);
}

// The matched stretch without its white space: what a literal's value is read from.
QString withoutWhiteSpace(const QString &text)
{
    qsizetype i = 0;
    while (i < text.size() && !text.at(i).isSpace())
        ++i;
    if (i == text.size())
        return text;
    QString cleaned = text.first(i);
    for (++i; i < text.size(); ++i) {
        if (!text.at(i).isSpace())
            cleaned.append(text.at(i));
    }
    return cleaned;
}

int digitValue(QChar c)
{
    const char16_t u = c.unicode();
    if (u >= u'0' && u <= u'9')
        return u - u'0';
    if (u >= u'a' && u <= u'z')
        return u - u'a' + 10;
    if (u >= u'A' && u <= u'Z')
        return u - u'A' + 10;
    return 99;
}

// The decimal digits of the whole number that `digits` (all valid in `base`) write, exactly;
// empty far beyond the largest decimal (about 10^165), which is not worth the digits.
QString exactDecimalDigits(QStringView digits, int base)
{
    while (!digits.isEmpty() && digits.front() == u'0')
        digits = digits.sliced(1);
    if (digits.isEmpty())
        return QStringLiteral("0");
    if (static_cast<double>(digits.size() - 1) * std::log10(static_cast<double>(base)) > 170.0)
        return QString();

    // Base 10^9 limbs, least significant first, then the decimal digits as text: one rounding.
    constexpr quint64 limbBase = 1000000000;
    std::vector<quint64> limbs{0};
    for (QChar c : digits) {
        quint64 carry = static_cast<quint64>(digitValue(c));
        for (quint64 &limb : limbs) {
            const quint64 v = limb * static_cast<quint64>(base) + carry;
            limb = v % limbBase;
            carry = v / limbBase;
        }
        if (carry != 0)
            limbs.push_back(carry);
    }
    QString text = QString::number(limbs.back());
    for (auto it = limbs.rbegin() + 1; it != limbs.rend(); ++it)
        text += QStringLiteral("%1").arg(*it, 9, 10, QLatin1Char('0'));
    return text;
}

// The whole number that `digits` (all valid in `base`) write, exactly. Like every decimal it
// keeps 38 significant digits, rounded plainly; NaN beyond the decimal's range.
Decimal exactInteger(QStringView digits, int base)
{
    // A 64-bit integer holds at least 16 hexadecimal, 21 octal or 64 binary digits.
    const int bitsPerDigit = base == 16 ? 4 : base == 8 ? 3 : 1;
    if (digits.size() * bitsPerDigit <= 64) {
        quint64 value = 0;
        for (QChar c : digits)
            value = value * static_cast<quint64>(base) + static_cast<quint64>(digitValue(c));
        return Decimal::fromUInt64(value);
    }
    const QString text = exactDecimalDigits(digits, base);
    return text.isEmpty() ? Decimal::notANumber() : Decimal::fromString(text);
}

// The value of a literal written with a prefix ("0x1F"), read whole (reading::prefixedDigits()),
// exactly; a refusal when it holds no digit or a character its base does not write, or more
// digits than a number holds.
Value prefixedLiteral(QStringView literal, int base)
{
    const std::optional<QString> digits = reading::prefixedDigits(literal, base);
    if (!digits)
        return refused(reading::unreadPrefixedReason(literal, base));
    // At most 64 bits are read at once; longer ones are written out in decimal digits first.
    const int bitsPerDigit = base == 16 ? 4 : base == 8 ? 3 : 1;
    if (digits->size() * bitsPerDigit > 64) {
        const QString decimalDigits = exactDecimalDigits(*digits, base);
        if (decimalDigits.isEmpty())
            return refused(Refusal::OutOfRange);
        if (reading::holdsMoreDigitsThanANumber(decimalDigits))
            return refused(Refusal::TooManyDigits);
    }
    return Value::fromDecimal(exactInteger(*digits, base));
}

} // namespace

namespace {

// One proposal per range, its piece made by `maker`.
void piecesOf(const QString &string, const QList<TextRange> &ranges, qint64 priority,
              const ElementMaker &maker, QList<Extraction> &proposals)
{
    for (const TextRange &range : ranges)
        proposals.emplaceBack(range, priority, 0, string, maker);
}

// A literal written with a prefix ("0x1F"), read exactly, in the numeral system `nsystem`.
class PrefixedPiece final : public ElementMaker {
public:
    constexpr PrefixedPiece(int base, const QString &nsystem) : m_base(base), m_nsystem(&nsystem) {}
    Element element(const QString &line, TextRange range, const IsEquatable &) const override
    {
        const Value value = prefixedLiteral(QStringView(line).sliced(range.location, range.length), m_base);
        return numberPiece(line, range, isRefusal(value) ? value : inNumeralSystem(value, *m_nsystem));
    }

private:
    int m_base;
    const QString *m_nsystem;
};

const QString hexSystem = QStringLiteral("hex");
const QString octalSystem = QStringLiteral("oct");
const QString binarySystem = QStringLiteral("bin");
const PrefixedPiece hexPiece{16, hexSystem};
const PrefixedPiece octalPiece{8, octalSystem};
const PrefixedPiece binaryPiece{2, binarySystem};

const KeyedPiece systemPiece{AttributedText::unitAttributeName, keys::nsystem};

} // namespace

Element DecimalNumberExtractor::Piece::element(const QString &line, TextRange range,
                                               const IsEquatable &) const
{
    // The characters but white space, read from the stack: a signed literal has white space
    // after its sign as often as not ("3 + 425").
    QVarLengthArray<QChar, 64> kept;
    for (const QChar c : QStringView(line).sliced(range.location, range.length)) {
        if (!c.isSpace())
            kept.append(c);
    }
    const QStringView number(kept.constData(), kept.size());
    const Decimal value = m_parser.decimalNumberFromString(number);
    if (value.isNaN())
        return numberPiece(line, range, refused(reading::unreadLiteralReason(m_parser, number)));
    if (reading::holdsMoreDigitsThanANumber(number))
        return numberPiece(line, range, refused(Refusal::TooManyDigits));
    return numberPiece(line, range, Value::fromDecimal(value));
}

DecimalNumberExtractor::DecimalNumberExtractor(DecimalParser &decimalParser)
    : m_piece(decimalParser), m_spacesGroup(reading::whiteSpaceGroupsDigits(decimalParser.locale()))
{
}

void DecimalNumberExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // White space joins only a following group of exactly three digits ("1 000 000"), so that
    // numbers written apart stay apart ("log 2 8" passes two arguments).
    scan::Ranges ranges;
    scan::decimalNumbers(string, m_spacesGroup, ranges);
    for (const TextRange &range : ranges)
        proposals.emplaceBack(range, 0, 0, string, m_piece);
}

MixedNumberExtractor::MixedNumberExtractor(const DecimalParser &decimalParser)
    : m_piece(reading::whiteSpaceGroupsDigits(decimalParser.locale()))
{
}

// What a whole number beside a fraction is worth.
Element MixedNumberExtractor::Piece::element(const QString &line, TextRange range, const IsEquatable &) const
{
    const QStringView text = QStringView(line).sliced(range.location, range.length);
    qsizetype gap = 0;
    while (!text[gap].isSpace())
        ++gap;
    qsizetype numerator = gap;
    while (text[numerator].isSpace())
        ++numerator;
    const qsizetype slash = text.indexOf(u'/', numerator);
    const QStringView numeratorDigits = text.sliced(numerator, slash - numerator);
    const Decimal whole = exactInteger(text.first(gap), 10);
    const Decimal top = exactInteger(numeratorDigits, 10);
    const Decimal bottom = exactInteger(text.sliced(slash + 1), 10);
    const std::optional<Decimal> mixed =
        reading::mixedNumber(whole, top, bottom, numeratorDigits.size(), m_spacesGroup);
    return numberPiece(line, range,
                       mixed ? Value::fromDecimal(*mixed) : refused(Refusal::AmbiguousMixedNumber));
}

void MixedNumberExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    piecesOf(string, scan::wholesBesideFractions(string), 10, m_piece, proposals);
}

namespace {

// What a vulgar fraction, alone or after its whole number, is worth (see VulgarFractionExtractor).
class VulgarFractionPiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &) const override
    {
        const QStringView text = QStringView(line).sliced(range.location, range.length);
        const std::optional<std::pair<int, int>> fraction = reading::vulgarFraction(text.back());
        qsizetype wholeEnd = 0;
        while (wholeEnd < text.size() && isAsciiDigitUnit(text[wholeEnd]))
            ++wholeEnd;
        const Decimal whole = exactInteger(text.first(wholeEnd), 10);
        const std::optional<Decimal> value =
            fraction ? reading::mixedNumber(whole, Decimal(std::int64_t{fraction->first}),
                                            Decimal(std::int64_t{fraction->second}), 1, false)
                     : std::nullopt;
        return numberPiece(line, range,
                           value ? Value::fromDecimal(*value) : refused(Refusal::AmbiguousMixedNumber));
    }

private:
    static bool isAsciiDigitUnit(QChar c) { return c.unicode() >= u'0' && c.unicode() <= u'9'; }
};

const VulgarFractionPiece vulgarFractionPiece;

} // namespace

void VulgarFractionExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    for (const TextRange &range : scan::vulgarFractions(string))
        proposals.emplaceBack(range, range.length > 1 ? 10 : 0, 0, string, vulgarFractionPiece);
}

namespace {

// The fraction words of the "Numbers" table and the part each stands for.
struct FractionWord {
    const char *key;
    int numerator;
    int denominator;
};
constexpr FractionWord kFractionWords[] = {
    {"half", 1, 2},           {"third", 1, 3}, {"two_thirds", 2, 3}, {"quarter", 1, 4},
    {"three_quarters", 3, 4}, {"fifth", 1, 5}, {"tenth", 1, 10},
};

bool isAsciiDigit(QChar c)
{
    return c.unicode() >= u'0' && c.unicode() <= u'9';
}

// The fraction as the percentage "of" takes: its detail is the fraction written "p/q".
class FractionOfPiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override
    {
        constexpr platform::RoundingBehavior engine = platform::RoundingBehavior::engine();
        const QString *fraction = detail.string();
        const qsizetype slash = fraction ? fraction->indexOf(u'/') : -1;
        Decimal percent = Decimal::notANumber();
        if (slash > 0) {
            const Decimal top = exactInteger(QStringView(*fraction).first(slash), 10);
            const Decimal bottom = exactInteger(QStringView(*fraction).sliced(slash + 1), 10);
            percent =
                Decimal::divide(Decimal::multiply(top, Decimal(std::int64_t{100}), engine), bottom, engine);
        }
        static const QString percentUnit = QStringLiteral("percent");
        return numberPiece(line, range,
                           Value::fromDecimal(percent).with(IsEquatable(percentUnit), keys::unit));
    }
};
const FractionOfPiece fractionOfPiece;

} // namespace

namespace {

QStringList fractionPhrases(const Localizer &localizer, QHash<QString, QString> &fractionOfWord)
{
    QStringList phrases;
    for (const FractionWord &word : kFractionWords) {
        const QString fraction = QStringLiteral("%1/%2").arg(word.numerator).arg(word.denominator);
        const QString key = QString::fromLatin1(word.key) + QStringLiteral(".variants");
        for (const QString &phrase : localizer.variants(key, QStringLiteral("Numbers"), true, false)) {
            phrases.append(phrase);
            fractionOfWord.insert(phrase.toLower().simplified(), fraction);
        }
    }
    return phrases;
}

} // namespace

FractionOfExtractor::FractionOfExtractor(const Localizer &localizer, OperatorCollection &operators,
                                         StringExtractor &stringExtractor)
    : m_operators(operators), m_stringExtractor(stringExtractor), m_fractionOfWord(),
      m_words(fractionPhrases(localizer, m_fractionOfWord))
{
}

void FractionOfExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // The words are looked for in every line, so that their list is made by the first line
    // extracted and only read afterwards.
    QList<Extraction> words;
    m_words.extractions(m_stringExtractor, string, 10, 0, fractionOfPiece, words);
    const bool vulgar =
        scan::holdsNonAscii(string) && std::any_of(string.cbegin(), string.cend(), [](QChar c) {
            return c.unicode() >= 0x80 && reading::vulgarFraction(c);
        });
    if (words.isEmpty() && !vulgar && !string.contains(u'/'))
        return;
    // Where an "of" starts that has something after it.
    QList<qsizetype> ofStarts;
    m_operators.phraseDetector().forEachMatch(string, [&](const QString &id, CharacterRange match) {
        if (id != QLatin1String("percent_of") && id != QLatin1String("percent_of_what_is"))
            return;
        const TextRange range = match.toTextRange();
        if (!QStringView(string).sliced(range.end()).trimmed().isEmpty())
            ofStarts.append(range.location);
    });
    if (ofStarts.isEmpty())
        return;
    // The fraction ending at `end` stands before an "of" when only white space lies between.
    const auto beforeOf = [&](qsizetype end) {
        while (end < string.size() && string.at(end).isSpace())
            ++end;
        return ofStarts.contains(end);
    };

    // Written fractions of whole numbers, not inside a longer number.
    for (qsizetype slash = string.indexOf(u'/'); slash > 0; slash = string.indexOf(u'/', slash + 1)) {
        qsizetype start = slash;
        while (start > 0 && isAsciiDigit(string.at(start - 1)))
            --start;
        qsizetype end = slash + 1;
        while (end < string.size() && isAsciiDigit(string.at(end)))
            ++end;
        if (start == slash || end == slash + 1 || !beforeOf(end))
            continue;
        if (start > 0) {
            const QChar before = string.at(start - 1);
            if (before.isLetterOrNumber() || before == u'.' || before == u',' || before == u'_' ||
                before == u'/')
                continue;
        }
        const QString fraction = string.mid(start, end - start);
        if (exactInteger(QStringView(fraction).sliced(slash - start + 1), 10).isZero())
            continue;
        proposals.emplaceBack(TextRange{start, end - start}, 10, 0, string, fractionOfPiece, fraction);
    }

    // Vulgar fractions standing alone, not after a whole number ("1½ of" is no such fraction).
    for (qsizetype at = 0; vulgar && at < string.size(); ++at) {
        const std::optional<std::pair<int, int>> fraction =
            string.at(at).unicode() >= 0x80 ? reading::vulgarFraction(string.at(at)) : std::nullopt;
        if (!fraction || !beforeOf(at + 1) || (at > 0 && string.at(at - 1).isLetterOrNumber()))
            continue;
        proposals.emplaceBack(TextRange{at, 1}, 10, 0, string, fractionOfPiece,
                              QStringLiteral("%1/%2").arg(fraction->first).arg(fraction->second));
    }

    // Fraction words.
    for (const Extraction &word : words) {
        const TextRange range = word.range();
        const QString fraction =
            m_fractionOfWord.value(string.mid(range.location, range.length).toLower().simplified());
        if (!fraction.isEmpty() && beforeOf(range.end()))
            proposals.emplaceBack(range, 10, 0, string, fractionOfPiece, fraction);
    }
}

void HexNumberExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // Case-sensitive: "0X1F" is no literal. A literal never starts inside a number or a word,
    // so "10x2" stays 10 × 2.
    piecesOf(string, scan::prefixedIntegers(string, u'x', false), 10, hexPiece, proposals);
}

void OctalNumberExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // Like a hexadecimal literal, one starts only where no number or word runs into it: "10o7"
    // is no octal literal.
    piecesOf(string, scan::prefixedIntegers(string, u'o', true), 0, octalPiece, proposals);
}

void BinaryNumberExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    piecesOf(string, scan::prefixedIntegers(string, u'b', true), 0, binaryPiece, proposals);
}

Element ScientificNumberExtractor::Piece::element(const QString &line, TextRange range,
                                                  const IsEquatable &) const
{
    const QString text = withoutWhiteSpace(line.mid(range.location, range.length));
    const std::optional<Decimal> value = m_parser.decimalNumberFromString(text);
    if (!value || value->isNaN())
        return numberPiece(line, range,
                           refused(reading::unreadLiteralReason(m_parser.decimalParser(), text)));
    if (reading::holdsMoreDigitsThanANumber(text))
        return numberPiece(line, range, refused(Refusal::TooManyDigits));
    return numberPiece(line, range, inNumeralSystem(Value::fromDecimal(*value), QStringLiteral("sci")));
}

ScientificNumberExtractor::ScientificNumberExtractor(ScientificParser &scientificParser)
    : m_piece(scientificParser),
      m_spacesGroup(reading::whiteSpaceGroupsDigits(scientificParser.decimalParser().locale()))
{
}

void ScientificNumberExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    piecesOf(string, scan::scientificNumbers(string, m_spacesGroup), 10, m_piece, proposals);
}

namespace {

QStringList numeralPhrases(const Localizer &localizer, const char *key)
{
    return localizer.variants(QString::fromLatin1(key), QStringLiteral("Numbers"), true, false);
}

} // namespace

NumeralRepresentationExtractor::NumeralRepresentationExtractor(const Localizer &localizer,
                                                               StringExtractor &stringExtractor)
    : m_stringExtractor(stringExtractor),
      m_decimalPhrases(numeralPhrases(localizer, "decimal.variants"), QStringLiteral("decimal")),
      m_binaryPhrases(numeralPhrases(localizer, "binary.variants"), QStringLiteral("bin")),
      m_octalPhrases(numeralPhrases(localizer, "octal.variants"), QStringLiteral("oct")),
      m_hexPhrases(numeralPhrases(localizer, "hex.variants"), QStringLiteral("hex")),
      m_scientificPhrases(numeralPhrases(localizer, "scientific.variants"), QStringLiteral("sci"))
{
}

void NumeralRepresentationExtractor::propose(const QString &string, Context &, QList<Extraction> &proposals)
{
    // Each list's phrases carry their system as their detail.
    for (FixedPhraseList *phrases :
         {&m_decimalPhrases, &m_binaryPhrases, &m_octalPhrases, &m_hexPhrases, &m_scientificPhrases})
        phrases->extractions(m_stringExtractor, string, 0, 0, systemPiece, proposals);
}

} // namespace zalt
