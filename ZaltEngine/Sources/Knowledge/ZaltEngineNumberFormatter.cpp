#include "ZaltEngineNumberFormatter.h"

#include "ZaltEngine/EngineLog.h"

#include <algorithm>
#include <unicode/unum.h>
#include <vector>

namespace zalt {

namespace {

// ICU refuses more fraction digits than this.
constexpr int kMaxFractionDigits = 999;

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
    unum_setAttribute(format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFUP);
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, maxFraction);
    return format;
}

// The digits of the integer part of |decimal| in base 2, 8 or 16, exactly: repeated division
// of its decimal digits, so magnitudes beyond 64 bits show their true digits.
QString integerDigits(const Decimal &magnitude, int base)
{
    if (const std::optional<std::int64_t> small = magnitude.toInt64())
        return QString::number(static_cast<qulonglong>(*small), base);
    const QString plain = magnitude.toString();
    const qsizetype point = plain.indexOf(u'.');
    std::vector<int> digits; // most significant first
    for (QChar c : QStringView(plain).first(point < 0 ? plain.size() : point)) {
        if (c.isDigit())
            digits.push_back(c.digitValue());
    }
    QString reversed;
    while (!digits.empty()) {
        int remainder = 0;
        std::vector<int> quotient;
        quotient.reserve(digits.size());
        for (int digit : digits) {
            const int current = remainder * 10 + digit;
            if (!quotient.empty() || current / base != 0)
                quotient.push_back(current / base);
            remainder = current % base;
        }
        reversed.append(QChar(u"0123456789abcdef"[remainder]));
        digits = std::move(quotient);
    }
    if (reversed.isEmpty())
        return QStringLiteral("0");
    std::reverse(reversed.begin(), reversed.end());
    return reversed;
}

} // namespace

ZaltEngineNumberFormatter::ZaltEngineNumberFormatter(const QLocale &locale)
{
    const QByteArray name = locale.name().toLatin1();
    m_decimalFormatter = openFormat(UNUM_DECIMAL, name, 2);
    m_scientificFormatter = openFormat(UNUM_SCIENTIFIC, name, 3);
}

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
    if (decimal.isNaN())
        return std::nullopt;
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
        return formatted(m_scientificFormatter, decimal, maxFraction + 1, minFraction);
    case NumeralSystem::decimal:
        return formatted(m_decimalFormatter, decimal, maxFraction, minFraction);
    }
    return std::nullopt;
}

std::optional<QString> ZaltEngineNumberFormatter::formatted(void *handle, const Decimal &decimal,
                                                            int maxFraction, int minFraction)
{
    UNumberFormat *format = static_cast<UNumberFormat *>(handle);
    if (!format)
        return std::nullopt;
    const int minimum = std::clamp(minFraction, 0, kMaxFractionDigits);
    const int maximum = std::max(std::clamp(maxFraction, 0, kMaxFractionDigits), minimum);
    unum_setAttribute(format, UNUM_MAX_FRACTION_DIGITS, maximum);
    unum_setAttribute(format, UNUM_MIN_FRACTION_DIGITS, minimum);

    const QByteArray digits = decimal.toString().toLatin1();
    UChar buffer[256];
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = unum_formatDecimal(format, digits.constData(), static_cast<int32_t>(digits.size()),
                                        buffer, static_cast<int32_t>(std::size(buffer)), nullptr, &status);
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
