/*
 * Turns Decimal numbers into text: binary, octal and hexadecimal through exact digit arithmetic
 * here, and decimal and scientific forms either through two ICU number formats or through plain
 * writers that rebuild ICU's output from symbols read from those formats. open() runs openNow()
 * once. openNow() opens both ICU formats and derives a PlainStyle and a ScientificStyle where the
 * format's attributes and pattern allow it. It keeps a style only if each of its probe numbers
 * comes out identical from ICU (formatted) and from the plain writer. stringFrom() then uses the
 * plain writer when its style is kept, else formatted(), which reconfigures the shared ICU handle
 * under m_icuMutex.
 */
#include "Formatting/ZaltEngineNumberFormatter.h"

#include "Core/EngineLog.h"

#include <QVarLengthArray>

#include <unicode/unum.h>

#include <algorithm>
#include <array>
#include <initializer_list>
#include <vector>

namespace zalt {

namespace {

// ICU refuses more fraction digits than this.
constexpr int kMaxFractionDigits = 999;

// Opens the locale's own style (no pattern is passed). Null on failure, after closing any handle
// ICU returned anyway, so callers see one failure signal.
UNumberFormat *openFormat(UNumberFormatStyle style, const QByteArray &locale, int maxFraction)
{
    UErrorCode status = U_ZERO_ERROR;
    UNumberFormat *format = unum_open(style, nullptr, 0, locale.constData(), nullptr, &status);
    if (U_FAILURE(status)) {
        qCWarning(lcZaltEngine) << "Number format for locale" << locale
                                << "unavailable:" << u_errorName(status);
        if (format)
            unum_close(format);
        return nullptr;
    }
    // ICU's half-up rounds ties away from zero; the plain writers and probes are built to match
    // this mode.
    unum_setAttribute(format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFUP);
    // Only a starting value: formatted() sets both fraction limits again on every call.
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, maxFraction);
    return format;
}

// The digits of the integer part of |decimal| in base 2, 8 or 16, exactly: repeated division
// of its decimal digits, so magnitudes beyond 64 bits show their true digits.
QString integerDigits(const Decimal &magnitude, int base)
{
    // Magnitudes that fit 64 bits take Qt's conversion; callers pass a non-negative magnitude, so
    // the unsigned cast keeps its value.
    if (const std::optional<std::int64_t> small = magnitude.toInt64())
        return QString::number(static_cast<qulonglong>(*small), base);
    // Only characters before the point are read, and non-digits among them are skipped, which
    // drops the fraction.
    const QString plain = magnitude.toString();
    const qsizetype point = plain.indexOf(u'.');
    std::vector<int> digits; // most significant first
    for (QChar c : QStringView(plain).first(point < 0 ? plain.size() : point)) {
        if (c.isDigit())
            digits.push_back(c.digitValue());
    }
    QString reversed;
    // Long division on the decimal digits; each pass yields one base digit, least significant
    // first. For 255 in base 16, the first pass leaves quotient [1,5] with remainder 15 ('f'), and
    // the second pass leaves an empty quotient with remainder 15, giving "ff".
    while (!digits.empty()) {
        int remainder = 0;
        std::vector<int> quotient;
        quotient.reserve(digits.size());
        for (int digit : digits) {
            const int current = remainder * 10 + digit;
            // Leading zeros of the quotient are not stored, so it empties once the number is used
            // up and the loop ends.
            if (!quotient.empty() || current / base != 0)
                quotient.push_back(current / base);
            remainder = current % base;
        }
        // The remainder is below the base (at most 16), so it always indexes the digit table.
        reversed.append(QChar(u"0123456789abcdef"[remainder]));
        digits = std::move(quotient);
    }
    // Reached only when no digit stood before the point.
    if (reversed.isEmpty())
        return QStringLiteral("0");
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

// The decimal digits of a mantissa, most significant first, into `out` (room for 39); their count.
int mantissaDigits(platform::UInt128 mantissa, char *out)
{
    // A 128-bit mantissa has at most 39 decimal digits, so 40 is enough.
    char reversed[40];
    int count = 0;
    do {
        // The mantissa is split into 19-digit chunks, the most that fits 64 bits.
        std::uint64_t chunk = static_cast<std::uint64_t>(mantissa % 10'000'000'000'000'000'000ULL);
        mantissa /= 10'000'000'000'000'000'000ULL;
        // A lower chunk is padded to all 19 digits while higher chunks remain, keeping its inner
        // zeros. The top chunk stops at its last non-zero digit, so no leading zeros appear; 12345
        // gives "12345" and count 5.
        for (int i = 0; i < 19 && (chunk != 0 || mantissa != 0); ++i) {
            reversed[count++] = static_cast<char>('0' + chunk % 10);
            chunk /= 10;
        }
    } while (mantissa != 0);
    // A zero mantissa writes no digit in the loop and becomes "0".
    if (count == 0)
        reversed[count++] = '0';
    for (int i = 0; i < count; ++i)
        out[i] = reversed[count - 1 - i];
    return count;
}

QString symbol(const UNumberFormat *format, UNumberFormatSymbol which)
{
    // A symbol that fails, including one longer than 32 units, reads as empty; the callers treat
    // an empty symbol as a form they cannot write.
    UChar buffer[32];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        unum_getSymbol(format, which, buffer, static_cast<int32_t>(std::size(buffer)), &status);
    return U_SUCCESS(status) ? QString::fromUtf16(buffer, length) : QString();
}

// Unlike symbol(), this keeps failure apart from an empty affix, since an empty affix is valid and
// required for positive numbers.
std::optional<QString> textAttribute(const UNumberFormat *format, UNumberFormatTextAttribute which)
{
    UChar buffer[32];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        unum_getTextAttribute(format, which, buffer, static_cast<int32_t>(std::size(buffer)), &status);
    if (U_FAILURE(status))
        return std::nullopt;
    return QString::fromUtf16(buffer, length);
}

} // namespace

// Everything the locale's decimal form writes besides the number's digits.
struct ZaltEngineNumberFormatter::PlainStyle {
    std::array<QString, 10> digits;
    bool asciiDigits = true;
    QString decimalSeparator;
    QString groupingSeparator;
    QString negativePrefix;
    QString negativeSuffix;
    int primaryGrouping = 0; // 0: no grouping
    int secondaryGrouping = 0;
    int minimumGrouping = 1; // integer digits beyond the primary group before any grouping
};

// Null when the decimal form has anything plainDecimal cannot write, so stringFrom() keeps using
// ICU for that locale.
std::optional<ZaltEngineNumberFormatter::PlainStyle>
ZaltEngineNumberFormatter::plainStyleOf(const void *handle)
{
    const UNumberFormat *format = static_cast<const UNumberFormat *>(handle);
    UErrorCode status = U_ZERO_ERROR;
    const std::optional<QString> positivePrefix = textAttribute(format, UNUM_POSITIVE_PREFIX);
    const std::optional<QString> positiveSuffix = textAttribute(format, UNUM_POSITIVE_SUFFIX);
    const std::optional<QString> negativePrefix = textAttribute(format, UNUM_NEGATIVE_PREFIX);
    const std::optional<QString> negativeSuffix = textAttribute(format, UNUM_NEGATIVE_SUFFIX);
    // plainDecimal writes no positive affix, so any positive prefix or suffix rules the plain form
    // out.
    if (!positivePrefix || !positiveSuffix || !negativePrefix || !negativeSuffix ||
        !positivePrefix->isEmpty() || !positiveSuffix->isEmpty())
        return std::nullopt;
    // Multipliers, scaling, integer-digit limits, significant digits, a forced decimal point,
    // padding or a rounding increment would change the text beyond digits and symbols.
    if (unum_getAttribute(format, UNUM_MULTIPLIER) != 1 || unum_getAttribute(format, UNUM_SCALE) != 0 ||
        unum_getAttribute(format, UNUM_MIN_INTEGER_DIGITS) != 1 ||
        unum_getAttribute(format, UNUM_MAX_INTEGER_DIGITS) < 1000 ||
        unum_getAttribute(format, UNUM_SIGNIFICANT_DIGITS_USED) != 0 ||
        unum_getAttribute(format, UNUM_DECIMAL_ALWAYS_SHOWN) != 0 ||
        unum_getAttribute(format, UNUM_FORMAT_WIDTH) > 0 || // padding; -1 or 0 when none
        unum_getDoubleAttribute(format, UNUM_ROUNDING_INCREMENT) != 0.0 || U_FAILURE(status))
        return std::nullopt;

    PlainStyle style;
    style.negativePrefix = *negativePrefix;
    style.negativeSuffix = *negativeSuffix;
    constexpr UNumberFormatSymbol kDigits[] = {
        UNUM_ZERO_DIGIT_SYMBOL,  UNUM_ONE_DIGIT_SYMBOL,  UNUM_TWO_DIGIT_SYMBOL, UNUM_THREE_DIGIT_SYMBOL,
        UNUM_FOUR_DIGIT_SYMBOL,  UNUM_FIVE_DIGIT_SYMBOL, UNUM_SIX_DIGIT_SYMBOL, UNUM_SEVEN_DIGIT_SYMBOL,
        UNUM_EIGHT_DIGIT_SYMBOL, UNUM_NINE_DIGIT_SYMBOL};
    for (int digit = 0; digit < 10; ++digit) {
        // Each digit is read from ICU, so locales with native digits are written with them.
        style.digits[digit] = symbol(format, kDigits[digit]);
        if (style.digits[digit].isEmpty())
            return std::nullopt;
        // Stays true only if all ten digits are ASCII '0' to '9', which lets plainDecimal append a
        // QChar without copying a string.
        style.asciiDigits = style.asciiDigits && style.digits[digit] == QChar(u'0' + digit);
    }
    style.decimalSeparator = symbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL);
    style.groupingSeparator = symbol(format, UNUM_GROUPING_SEPARATOR_SYMBOL);
    if (style.decimalSeparator.isEmpty())
        return std::nullopt;

    // Grouping sizes as ICU reads them: a missing size takes the other one.
    const int primary = unum_getAttribute(format, UNUM_GROUPING_SIZE);
    const int secondary = unum_getAttribute(format, UNUM_SECONDARY_GROUPING_SIZE);
    const int minimum = unum_getAttribute(format, UNUM_MINIMUM_GROUPING_DIGITS);
    // With grouping off, primaryGrouping stays 0 and plainDecimal writes no separators.
    if (unum_getAttribute(format, UNUM_GROUPING_USED)) {
        // Such a value asks ICU to look the minimum up, which the attributes cannot tell here.
        if (minimum < -1) // a strategy that looks the minimum up in locale data
            return std::nullopt;
        // A primary of 3 with no secondary gives 3 and 3; a primary of 3 with a secondary of 2
        // gives 3 and 2, as in "12,34,567".
        style.primaryGrouping = primary > 0 ? primary : std::max(secondary, 0);
        style.secondaryGrouping = secondary > 0 ? secondary : style.primaryGrouping;
        style.minimumGrouping = std::max(minimum, 1);
        // Grouping with no separator to write cannot be reproduced.
        if (style.primaryGrouping > 0 && style.groupingSeparator.isEmpty())
            return std::nullopt;
    }
    return style;
}

// What the locale's scientific form writes besides the digits of the mantissa and exponent.
struct ZaltEngineNumberFormatter::ScientificStyle {
    std::array<QString, 10> digits;
    QString decimalSeparator;
    QString exponentSymbol;
    QString minusSign; // before a negative exponent
};

// Null unless the pattern is the bare "#E0" form, with or without fraction '#'s, and the symbols
// are all readable.
std::optional<ZaltEngineNumberFormatter::ScientificStyle>
ZaltEngineNumberFormatter::scientificStyleOf(const void *handle)
{
    const UNumberFormat *format = static_cast<const UNumberFormat *>(handle);
    // A pattern longer than 32 units fails, leaves the view empty and is rejected below.
    UChar pattern[32];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length =
        unum_toPattern(format, false, pattern, static_cast<int32_t>(std::size(pattern)), &status);
    // "#E0", with the fraction digits set as "#.###E0".
    const QStringView text(pattern, U_SUCCESS(status) ? length : 0);
    // "#E0" and "#.###E0" pass; patterns with '0' digits, several points or other characters fail.
    if (!text.startsWith(u'#') || !text.endsWith(u"E0") ||
        !std::all_of(text.begin() + 1, text.end() - 2, [](QChar c) { return c == u'#' || c == u'.'; }) ||
        text.count(u'.') > 1)
        return std::nullopt;
    const std::optional<QString> positivePrefix = textAttribute(format, UNUM_POSITIVE_PREFIX);
    const std::optional<QString> positiveSuffix = textAttribute(format, UNUM_POSITIVE_SUFFIX);
    // Only positive affixes are checked: stringFrom() sends negative numbers to ICU whatever this
    // style says.
    if (!positivePrefix || !positiveSuffix || !positivePrefix->isEmpty() || !positiveSuffix->isEmpty())
        return std::nullopt;
    ScientificStyle style;
    constexpr UNumberFormatSymbol kDigits[] = {
        UNUM_ZERO_DIGIT_SYMBOL,  UNUM_ONE_DIGIT_SYMBOL,  UNUM_TWO_DIGIT_SYMBOL, UNUM_THREE_DIGIT_SYMBOL,
        UNUM_FOUR_DIGIT_SYMBOL,  UNUM_FIVE_DIGIT_SYMBOL, UNUM_SIX_DIGIT_SYMBOL, UNUM_SEVEN_DIGIT_SYMBOL,
        UNUM_EIGHT_DIGIT_SYMBOL, UNUM_NINE_DIGIT_SYMBOL};
    for (int digit = 0; digit < 10; ++digit) {
        style.digits[digit] = symbol(format, kDigits[digit]);
        if (style.digits[digit].isEmpty())
            return std::nullopt;
    }
    style.decimalSeparator = symbol(format, UNUM_DECIMAL_SEPARATOR_SYMBOL);
    style.exponentSymbol = symbol(format, UNUM_EXPONENTIAL_SYMBOL);
    style.minusSign = symbol(format, UNUM_MINUS_SIGN_SYMBOL);
    if (style.decimalSeparator.isEmpty() || style.exponentSymbol.isEmpty() || style.minusSign.isEmpty())
        return std::nullopt;
    return style;
}

// The scientific form as ICU writes it for the bare "#E0" pattern: one integer digit, the
// mantissa rounded half up to its significant digits and trailing zeros dropped down to the
// least. ICU reads the fraction digits as significant digits there: at most one more than the
// maximum and at least one when no minimum is set, else at most the maximum and at least the
// minimum; with neither, the mantissa is not rounded at all.
QString ZaltEngineNumberFormatter::plainScientific(const Decimal &magnitude, int maxFraction,
                                                   int minFraction) const
{
    const ScientificStyle &style = *m_scientificStyle;
    // The limits are clamped and ordered as in formatted(), so both writers read the same
    // arguments the same way.
    const int minimum = std::clamp(minFraction, 0, kMaxFractionDigits);
    const int maximum = std::max(std::clamp(maxFraction, 0, kMaxFractionDigits), minimum);
    // Maximum 3 with no minimum allows 4 significant digits; minimum 2 and maximum 3 allow 3; with
    // both 0, 1000 digits exceed any 39-digit mantissa, so nothing is rounded.
    const int mostDigits = minimum == 0 ? (maximum == 0 ? kMaxFractionDigits + 1 : maximum + 1) : maximum;
    const int leastDigits = std::max(minimum, 1);

    // Index 0 is left unused so the digits are 1-based, making digits[1 + mostDigits] the first
    // dropped digit.
    char digits[41];
    int count = mantissaDigits(magnitude.mantissa(), digits + 1);
    int exponent = 0;
    // Zero is written as "0E0" with exponent 0, whatever its stored exponent.
    if (count == 1 && digits[1] == '0') {
        exponent = 0;
    } else {
        // The scientific exponent places the point after the first digit: 9.9995 has mantissa
        // 99995 and exponent -4, giving 5 - 1 - 4 = 0.
        exponent = count - 1 + magnitude.exponent();
        if (count > mostDigits) {
            // Only the first dropped digit decides, which is half-up for the non-negative
            // magnitudes written here.
            const bool up = digits[1 + mostDigits] >= '5';
            count = mostDigits;
            if (up) {
                int i = count;
                // With 4 digits, 9.9995 rounds 9999 up: each 9 turns to 0, the carry runs off the
                // front, the first digit becomes 1 and the exponent 1, and "1E1" results.
                while (i >= 1 && digits[i] == '9')
                    digits[i--] = '0';
                if (i >= 1) {
                    ++digits[i];
                } else { // 9.99… became 10.0…
                    digits[1] = '1';
                    ++exponent;
                }
            }
        }
        // Trailing zeros go, but at least one digit stays; leastDigits pads them back below.
        while (count > 1 && digits[count] == '0')
            --count;
    }

    // Written on the stack and copied once, as the decimal form is.
    QVarLengthArray<QChar, 64> text;
    const auto appendText = [&text](const QString &part) { text.append(part.constData(), part.size()); };
    appendText(style.digits[digits[1] - '0']);
    // A minimum pads with zeros: 5 with minimum 5 gives "5.0000E0".
    if (std::max(count, leastDigits) > 1) {
        appendText(style.decimalSeparator);
        for (int i = 2; i <= std::max(count, leastDigits); ++i)
            appendText(style.digits[i <= count ? digits[i] - '0' : 0]);
    }
    appendText(style.exponentSymbol);
    if (exponent < 0)
        appendText(style.minusSign);
    // The exponent's digits, most significant first (it has at most three).
    int exponentLeft = exponent < 0 ? -exponent : exponent;
    char exponentDigits[8];
    int exponentCount = 0;
    do {
        // Digit values, not characters, are stored, since they index style.digits.
        exponentDigits[exponentCount++] = static_cast<char>(exponentLeft % 10);
        exponentLeft /= 10;
    } while (exponentLeft != 0);
    while (exponentCount > 0)
        appendText(style.digits[exponentDigits[--exponentCount]]);
    return QString(text.constData(), text.size());
}

namespace {

// A number and the fraction digits it is written with, for comparing a plain writer with ICU.
struct FormatProbe {
    // The number is text so Decimal::fromString gives both writers the same exact digits.
    const char16_t *number;
    int maxFraction;
    int minFraction;
};

} // namespace

// Only the locale name is kept here; ICU opens nothing until open() is called.
ZaltEngineNumberFormatter::ZaltEngineNumberFormatter(const QLocale &locale)
    : m_localeName(locale.name().toLatin1())
{
}

void ZaltEngineNumberFormatter::open()
{
    // std::call_once makes concurrent first callers wait until openNow() has finished, so the
    // styles are complete before anyone reads them.
    std::call_once(m_opened, [this] { openNow(); });
}

void ZaltEngineNumberFormatter::openNow()
{
    // The fraction limits given here are placeholders, since formatted() sets both on each call.
    m_decimalFormatter = openFormat(UNUM_DECIMAL, m_localeName, 2);
    m_scientificFormatter = openFormat(UNUM_SCIENTIFIC, m_localeName, 3);
    // Any difference from ICU on a probe keeps ICU for this locale.
    const auto agreeWithIcu = [this](void *icu, std::initializer_list<FormatProbe> probes,
                                     const auto &plain) {
        for (const FormatProbe &probe : probes) {
            const Decimal number = Decimal::fromString(QStringView(probe.number));
            if (formatted(icu, number, probe.maxFraction, probe.minFraction) !=
                plain(number, probe.maxFraction, probe.minFraction))
                return false;
        }
        return true;
    };
    if (m_scientificFormatter) {
        if (std::optional<ScientificStyle> style = scientificStyleOf(m_scientificFormatter)) {
            // Set before probing because plainScientific reads m_scientificStyle; it is reset if
            // any probe differs.
            m_scientificStyle = std::make_unique<const ScientificStyle>(std::move(*style));
            // Rounding carries, long mantissas, tiny and huge exponents, zero and the digit counts.
            if (!agreeWithIcu(m_scientificFormatter,
                              {{u"0", 3, 0},
                               {u"0", 3, 2},
                               {u"123456789", 3, 0},
                               {u"9.9995", 3, 0},
                               {u"9.9994", 3, 2},
                               {u"0.00099995", 3, 0},
                               {u"1e-128", 3, 0},
                               {u"1.5e-7", 1, 2},
                               {u"12345678901234567890123456789012345678e40", 3, 0},
                               {u"12345678901234567890123456789012345678e-40", 0, 0},
                               {u"5", 39, 5}},
                              [this](const Decimal &number, int maxFraction, int minFraction) {
                                  return plainScientific(number, maxFraction, minFraction);
                              }))
                m_scientificStyle.reset();
        }
    }
    // Without a decimal format no plain style is made, and formatted() returns empty for a null
    // handle.
    if (!m_decimalFormatter)
        return;
    std::optional<PlainStyle> style = plainStyleOf(m_decimalFormatter);
    if (!style)
        return;
    // Installed before probing, since plainDecimal reads m_plainStyle.
    m_plainStyle = std::make_unique<const PlainStyle>(std::move(*style));
    // What the attributes cannot say: grouping of long numbers, the sign of a negative rounded to
    // zero, trailing zeros.
    if (!agreeWithIcu(m_decimalFormatter,
                      {{u"0", 2, 0},
                       {u"1234567.891", 2, 0},
                       {u"-1234567.895", 2, 0},
                       {u"-0.001", 2, 0},
                       {u"1234", 0, 2},
                       {u"0.5", 3, 1},
                       {u"12345678901234567890123456789012345678e40", 2, 0},
                       {u"9.999", 2, 0},
                       {u"123456", 0, 0},
                       {u"1e-128", 999, 0}},
                      [this](const Decimal &number, int maxFraction, int minFraction) {
                          return plainDecimal(number, maxFraction, minFraction);
                      }))
        m_plainStyle.reset();
}

// The handles come from unum_open and are closed only here, so the formatter owns them.
ZaltEngineNumberFormatter::~ZaltEngineNumberFormatter()
{
    if (m_decimalFormatter)
        unum_close(static_cast<UNumberFormat *>(m_decimalFormatter));
    if (m_scientificFormatter)
        unum_close(static_cast<UNumberFormat *>(m_scientificFormatter));
}

std::optional<QString> ZaltEngineNumberFormatter::stringFrom(const Decimal &decimal, NumeralSystem system,
                                                             int maxFraction, int minFraction)
{
    // Not-a-number has no form in any numeral system.
    if (decimal.isNaN())
        return std::nullopt;
    // The sign comes before the prefix and the digits are of the magnitude: -255 in hexadecimal
    // gives "-0xff".
    const auto prefixed = [&decimal](const char16_t *prefix, int base) {
        const QString sign = decimal.isNegative() ? QStringLiteral("-") : QString();
        return sign + QString::fromUtf16(prefix) +
               integerDigits(decimal.isNegative() ? decimal.negated() : decimal, base);
    };
    switch (system) {
    case NumeralSystem::binary:
        return prefixed(u"0b", 2);
    case NumeralSystem::octal:
        return prefixed(u"0o", 8);
    case NumeralSystem::hexadecimal:
        return prefixed(u"0x", 16);
    case NumeralSystem::scientific:
        open();
        // Negative numbers always go to ICU, since the scientific style reads no negative affixes.
        if (m_scientificStyle && !decimal.isNegative())
            return plainScientific(decimal, maxFraction + 1, minFraction);
        return formatted(m_scientificFormatter, decimal, maxFraction + 1, minFraction);
    case NumeralSystem::decimal:
        open();
        if (m_plainStyle)
            return plainDecimal(decimal, maxFraction, minFraction);
        return formatted(m_decimalFormatter, decimal, maxFraction, minFraction);
    }
    // Reached only for a value outside the enumerators.
    return std::nullopt;
}

// The decimal form as ICU writes it for a plain style: rounded half away from zero to at most
// `maxFraction` fraction digits, trailing fraction zeros dropped down to `minFraction`, at least
// one integer digit, integer digits grouped from the point; the sign of a negative number is
// kept when it rounds to zero ("-0").
QString ZaltEngineNumberFormatter::plainDecimal(const Decimal &decimal, int maxFraction,
                                                int minFraction) const
{
    const PlainStyle &style = *m_plainStyle;
    const int minimum = std::clamp(minFraction, 0, kMaxFractionDigits);
    const int maximum = std::max(std::clamp(maxFraction, 0, kMaxFractionDigits), minimum);
    // Rounding is done on the Decimal first, so the digits read below are already final.
    const Decimal rounded = decimal.rounded(maximum, platform::RoundingMode::Plain);

    char digits[40];
    int count = mantissaDigits(rounded.mantissa(), digits);
    int exponent = rounded.exponent();
    // Drops trailing fraction zeros left by rounding: mantissa 150 with exponent -2 becomes 15
    // with exponent -1, i.e. 1.5.
    while (exponent < 0 && count > 1 && digits[count - 1] == '0') {
        --count;
        ++exponent;
    }
    // Zero gets exponent 0, so it shows only the minimum fraction digits.
    if (count == 1 && digits[0] == '0')
        exponent = 0;
    // Digit at magnitude m (10^m): zero outside the mantissa.
    const auto digitAt = [&](int magnitude) {
        // For mantissa 15 with exponent -1, magnitude 0 maps to index 0 ('1') and magnitude -1 to
        // index 1 ('5').
        const int index = count - 1 - (magnitude - exponent);
        return index >= 0 && index < count ? digits[index] - '0' : 0;
    };
    // Always at least one integer digit: 0.05 has count 1 and exponent -2, giving -1, raised to 1
    // for "0.05".
    const int integerDigits = std::max(count + exponent, 1);
    const int fractionDigits = std::max(exponent < 0 ? -exponent : 0, minimum);
    // A primary group of 3 with minimum 1 groups 1234; with minimum 2 it groups 12345 but not
    // 1234.
    const bool grouped =
        style.primaryGrouping > 0 && integerDigits - style.primaryGrouping >= style.minimumGrouping;

    // Written on the stack and copied once: a string grown a character at a time costs a
    // call for each.
    QVarLengthArray<QChar, 96> text;
    const auto appendText = [&text](const QString &part) { text.append(part.constData(), part.size()); };
    const auto appendDigit = [&](int digit) {
        if (style.asciiDigits)
            text.append(QChar(u'0' + digit));
        else
            appendText(style.digits[digit]);
    };
    // The sign comes from the unrounded number, so -0.001 with two fraction digits gives "-0", as
    // ICU writes it.
    if (decimal.isNegative())
        appendText(style.negativePrefix);
    for (int magnitude = integerDigits - 1; magnitude >= 0; --magnitude) {
        appendDigit(digitAt(magnitude));
        // After the digit at magnitude m, a separator follows when m minus the primary size is a
        // non-negative multiple of the secondary size. With 3 and 2, 1234567 gives "12,34,567";
        // the secondary size is never zero when grouped.
        const int position = magnitude - style.primaryGrouping;
        if (grouped && position >= 0 && position % style.secondaryGrouping == 0)
            appendText(style.groupingSeparator);
    }
    if (fractionDigits > 0) {
        appendText(style.decimalSeparator);
        for (int magnitude = -1; magnitude >= -fractionDigits; --magnitude)
            appendDigit(digitAt(magnitude));
    }
    if (decimal.isNegative())
        appendText(style.negativeSuffix);
    return QString(text.constData(), text.size());
}

std::optional<QString> ZaltEngineNumberFormatter::formatted(void *handle, const Decimal &decimal,
                                                            int maxFraction, int minFraction)
{
    UNumberFormat *format = static_cast<UNumberFormat *>(handle);
    // A handle that failed to open gives no text.
    if (!format)
        return std::nullopt;
    const int minimum = std::clamp(minFraction, 0, kMaxFractionDigits);
    const int maximum = std::max(std::clamp(maxFraction, 0, kMaxFractionDigits), minimum);
    // The format is set up for each call: one call at a time.
    const std::lock_guard lock(m_icuMutex);
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, maximum);
    unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, minimum);

    // The Decimal's own text goes to ICU, so it formats exact digits instead of a double.
    const QByteArray digits = decimal.toString().toLatin1();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = unum_formatDecimal(format, digits.constData(), static_cast<int32_t>(digits.size()),
                                        buffer, static_cast<int32_t>(std::size(buffer)), nullptr, &status);
    // On overflow ICU reports the needed length; the call is repeated into a buffer of that size
    // plus one.
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        std::vector<UChar> large(static_cast<size_t>(length) + 1);
        status = U_ZERO_ERROR;
        length = unum_formatDecimal(format, digits.constData(), static_cast<int32_t>(digits.size()),
                                    large.data(), static_cast<int32_t>(large.size()), nullptr, &status);
        if (U_FAILURE(status))
            return std::nullopt;
        return QString::fromUtf16(large.data(), length);
    }
    if (U_FAILURE(status))
        return std::nullopt;
    return QString::fromUtf16(buffer, length);
}

} // namespace zalt
