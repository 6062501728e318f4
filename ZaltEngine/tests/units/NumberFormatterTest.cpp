// The number formatter writes plain decimals itself: every text must be the one ICU writes for
// the locale, over locales with other separators, digits, grouping and minus signs, and over
// magnitudes, rounding ties, precisions, fraction minimums and signs.
#include "Formatting/ZaltEngineNumberFormatter.h"
#include "Platform/Decimal.h"

#include <QLocale>
#include <QStringList>

#include <gtest/gtest.h>
#include <unicode/unum.h>

#include <memory>
#include <span>
#include <vector>

using platform::Decimal;
using zalt::ZaltEngineNumberFormatter;
using NumeralSystem = ZaltEngineNumberFormatter::NumeralSystem;

namespace {

// ICU itself, configured as the formatter configures it.
class IcuReference {
public:
    IcuReference(const QLocale &locale, UNumberFormatStyle style)
    {
        UErrorCode status = U_ZERO_ERROR;
        m_format = unum_open(style, nullptr, 0, locale.name().toLatin1().constData(), nullptr, &status);
        unum_setAttribute(m_format, UNUM_ROUNDING_MODE, UNUM_ROUND_HALFUP);
    }
    ~IcuReference() { unum_close(m_format); }
    IcuReference(const IcuReference &) = delete;
    IcuReference &operator=(const IcuReference &) = delete;

    QString text(const Decimal &number, int maxFraction, int minFraction)
    {
        unum_setAttribute(m_format, UNUM_MAX_FRACTION_DIGITS, std::max(maxFraction, minFraction));
        unum_setAttribute(m_format, UNUM_MIN_FRACTION_DIGITS, minFraction);
        const QByteArray digits = number.toString().toLatin1();
        UChar buffer[512];
        UErrorCode status = U_ZERO_ERROR;
        const int32_t length =
            unum_formatDecimal(m_format, digits.constData(), static_cast<int32_t>(digits.size()), buffer,
                               static_cast<int32_t>(std::size(buffer)), nullptr, &status);
        return U_SUCCESS(status) ? QString::fromUtf16(buffer, length) : QStringLiteral("<icu failed>");
    }

private:
    UNumberFormat *m_format = nullptr;
};

const QStringList kLocales = {
    QStringLiteral("en_US"), QStringLiteral("de_DE"), QStringLiteral("fr_FR"), QStringLiteral("de_CH"),
    QStringLiteral("es_ES"), QStringLiteral("pl_PL"), QStringLiteral("pt_PT"), QStringLiteral("hi_IN"),
    QStringLiteral("en_IN"), QStringLiteral("ar_EG"), QStringLiteral("fa_IR"), QStringLiteral("bn_BD"),
    QStringLiteral("sv_SE"), QStringLiteral("ru_RU"), QStringLiteral("ja_JP"), QStringLiteral("my_MM"),
    QStringLiteral("he_IL"), QStringLiteral("nb_NO"), QStringLiteral("mr_IN"), QStringLiteral("C")};

// Magnitudes from 10^-128 to 10^165, rounding ties and carries at every precision, full
// 38-digit mantissas, and zero.
std::vector<Decimal> numbers()
{
    const char *const mantissas[] = {"0",
                                     "1",
                                     "5",
                                     "9",
                                     "45",
                                     "125",
                                     "995",
                                     "1005",
                                     "4445",
                                     "99995",
                                     "123456789",
                                     "999999999999",
                                     "5000000000000000001",
                                     "33333333333333333333333333333333333333",
                                     "66666666666666666666666666666666666667",
                                     "99999999999999999999999999999999999999"};
    const int exponents[] = {-128, -100, -40, -38, -20, -12, -7, -4, -3, -2, -1, 0, 1, 3, 7, 20, 89, 127};
    std::vector<Decimal> out;
    for (const char *mantissa : mantissas) {
        for (int exponent : exponents) {
            const Decimal number =
                Decimal::fromString(QStringLiteral("%1e%2").arg(QLatin1String(mantissa)).arg(exponent));
            if (!number.isNaN())
                out.push_back(number);
        }
    }
    return out;
}

// Every number of `table`, and its negation, at every precision, must read as `icu` writes it
// (ICU counts the scientific form's leading digit as a fraction digit: `icuExtraFraction`).
// Reports each difference; false once `failures` reaches ten, so a broken writer stops early.
bool writesAsIcu(ZaltEngineNumberFormatter &formatter, NumeralSystem system, IcuReference &icu,
                 int icuExtraFraction, const std::vector<Decimal> &table,
                 std::span<const std::pair<int, int>> precisions, int &failures)
{
    for (const Decimal &magnitude : table) {
        for (const Decimal &number : {magnitude, magnitude.negated()}) {
            for (const auto &[maxFraction, minFraction] : precisions) {
                const QString expected = icu.text(number, maxFraction + icuExtraFraction, minFraction);
                const std::optional<QString> actual =
                    formatter.stringFrom(number, system, maxFraction, minFraction);
                if (actual == expected)
                    continue;
                ADD_FAILURE() << number << " at " << maxFraction << "/" << minFraction << " fraction digits: "
                              << actual.value_or(QStringLiteral("<none>")).toStdString() << " instead of "
                              << expected.toStdString();
                if (++failures == 10)
                    return false;
            }
        }
    }
    return true;
}

} // namespace

TEST(NumberFormatterTest, PlainDecimalsReadAsIcuWritesThem)
{
    const std::vector<Decimal> table = numbers();
    const std::pair<int, int> precisions[] = {{0, 0},  {1, 0},  {2, 0},   {2, 2}, {3, 1},
                                              {10, 0}, {38, 0}, {999, 0}, {0, 2}};
    int failures = 0;
    for (const QString &id : kLocales) {
        SCOPED_TRACE(id.toStdString());
        const QLocale locale(id);
        ZaltEngineNumberFormatter formatter(locale);
        // Each of these is written without ICU; the table is what keeps that path honest.
        EXPECT_TRUE(formatter.writesPlainDecimals());
        IcuReference icu(locale, UNUM_DECIMAL);
        if (!writesAsIcu(formatter, NumeralSystem::decimal, icu, 0, table, precisions, failures))
            return;
    }
}

// The scientific form of the bare "#E0" pattern is written without ICU too; over every locale
// (those with other patterns stay ICU's), magnitudes, signs and the digit counts callers ask for.
TEST(NumberFormatterTest, ScientificFormReadsAsIcuWritesIt)
{
    const std::vector<Decimal> table = numbers();
    const std::pair<int, int> precisions[] = {{2, 0}, {0, 0}, {1, 0},  {3, 2},  {1, 2},
                                              {3, 1}, {5, 3}, {38, 0}, {39, 2}, {998, 0}};
    int failures = 0;
    for (const QString &id : kLocales) {
        SCOPED_TRACE(id.toStdString());
        const QLocale locale(id);
        ZaltEngineNumberFormatter formatter(locale);
        if (id == u"en_US" || id == u"de_DE") {
            EXPECT_TRUE(formatter.writesPlainScientific());
        }
        IcuReference icu(locale, UNUM_SCIENTIFIC);
        if (!writesAsIcu(formatter, NumeralSystem::scientific, icu, 1, table, precisions, failures))
            return;
    }
}
