// How numbers are read and kept, through the whole calculator: their digits at every magnitude,
// their grouping marks and the units that size them. Each table is one rule.
#include "ShownLinesFixture.h"

#include <boost/multiprecision/cpp_dec_float.hpp>

#include <random>
#include <span>

using namespace zalt;

namespace {

class NumberLines : public zalt::testing::ShownLinesTest {
protected:
    // The result of the last line as shown with `precision` fraction digits.
    static QString shownAt(const QString &text, qint64 precision)
    {
        std::lock_guard lock(s_calculator->engineLock());
        auto context = std::make_shared<Context>();
        context->setPrecision(precision);
        const auto result = s_calculator->calculate(text, context);
        return result.lines.constLast().formattedValue.regular().value_or(QString());
    }

    static void expectRowsAt(qint64 precision, std::initializer_list<zalt::testing::ShownRow> rows)
    {
        for (const zalt::testing::ShownRow &row : rows) {
            SCOPED_TRACE(row.lines);
            EXPECT_EQ(shownAt(QString::fromUtf8(row.lines), precision), QString::fromUtf8(row.shown));
        }
    }
};

// Each row's line alone through a calculator made in `locale`.
void expectRowsIn(const QLocale &locale, std::span<const zalt::testing::ShownRow> rows)
{
    SCOPED_TRACE(locale.name().toStdString());
    const QLocale previous;
    QLocale::setDefault(locale);
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    for (const zalt::testing::ShownRow &row : rows) {
        SCOPED_TRACE(row.lines);
        std::lock_guard lock(calculator->engineLock());
        const auto result = calculator->calculate(QString::fromUtf8(row.lines), std::make_shared<Context>());
        EXPECT_EQ(result.lines.constLast().formattedValue.regular().value_or(QString()),
                  QString::fromUtf8(row.shown));
    }
    calculator->stop();
    QLocale::setDefault(previous);
}

} // namespace

// Arithmetic keeps 38 significant digits however small the numbers: a constant keeps the digits
// it was typed with, and a tiny intermediate does not skew a result of ordinary size.
TEST_F(NumberLines, TinyNumbersKeepTheirDigits)
{
    expectRowsAt(10, {
                         {"1e-40", "1E-40"},
                         {"0.00000000000000000000000000000000000000001 * 10", "1E-40"},
                         {"6.626e-34 * 1.6e-19", "1.06016E-52"},
                         {"h = 6.62607015e-34", "6.62607015E-34"},
                         {"h = 6.62607015e-34\nh * 5e14", "3.313035075E-19"},
                         {"e = 1.602176634e-19\ne^2", "2.56696996654E-38"},
                         {"9.457511382e-38 * 8.612032126e25 * 4.52", "3.68146731179E-11"},
                         {"1e-30 / 3 * 3e30", "1E0"},
                         {"1e-50 + 1e-50", "2E-50"},
                         {"1e-90", "1E-90"},
                         {"1 / 7e80", "1.42857142857E-81"},
                         {"1.5e-127", "1.5E-127"},
                         // Negative numbers keep their sign.
                         {"-1e-20 * 1e-20", "-1E-40"},
                         {"-6.626e-34 * 1.6e-19", "-1.06016E-52"},
                         {"2e-40 - 3e-40", "-1E-40"},
                         {"0 - 1e-45", "-1E-45"},
                         // With units.
                         {"1e-40 kg in g", "1E-37 g"},
                         {"1e-40 m + 1e-42 m", "1.01E-40 m"},
                         {"-3e-30 kg * 2e-20", "-6E-50 kg"},
                         {"1 square yoctometre in m2", "1E-48 m²"},
                         {"5e-41 km in m", "5E-38 m"},
                         // With percentages.
                         {"5% of 1e-40", "5E-42"},
                         {"1e-40 + 5%", "1.05E-40"},
                         {"1e-38 * 50%", "5E-39"},
                         {"1e-40 - 10%", "9E-41"},
                     });
}

// A result below what a decimal can hold gives nothing: never zero, never the smallest number
// or one that lost digits (no digit lies below 10^-128, so below 10^-91 a number holds fewer).
TEST_F(NumberLines, NumbersTooSmallToHoldGiveNothing)
{
    expectRowsAt(10, {
                         {"1e-200", ""},
                         {"1e-129", ""},
                         {"5e-129", ""},
                         {"1e-100 * 1e-100", ""},
                         {"-1e-100 * 1e-100", ""},
                         {"1e-60 / 1e80", ""},
                         {"2e-125 / 3", ""},
                         {"2^-500", ""},
                         {"0.1^200", ""},
                         {"1e-100 kg * 1e-100", ""},
                         {"5% of 1e-127", ""},
                         // What fits stays.
                         {"1e-128", "1E-128"},
                         {"4e-125 / 2", "2E-125"},
                         {"0.5^300", "4.9090934653E-91"},
                     });
}

// A grouping mark stands only before exactly three digits, after a first group of one to three,
// and never after the decimal separator; a number it does not group gives nothing rather than
// its digits run together. Lists with a space after the comma are no numbers.
TEST_F(NumberLines, GroupingMarksGroupThreeDigits)
{
    expectRows({
        {"€5,50", ""},
        {"1,5 kg", ""},
        {"5,50 + 2", ""},
        {"12,34", ""},
        {"-1,5", ""},
        {"1,5%", ""},
        {"Price 5,50", ""},
        {"$0,99", ""},
        {"1.000,50", ""},
        {"1234 567", ""},
        {"max(3,7)", ""},
        {"1,000.5", "1,000.5"},
        {"$1,200", "$1,200"},
        {"-1,234.5", "-1,234.5"},
        {"1,234,567 kg in t", "1,234.57 t"},
        {"25% of 1,000", "250"},
        // White space groups no digits in a locale that groups them with a comma.
        {"1 000 000 + 1", ""},
        {"12 345", ""},
        {"1_000_000", "1,000,000"},
        {"1,500e3", "1.5E6"},
        {"log 2 8", "3"},
        {"max(3, 7)", ""},
        {"max(1, 234)", ""},
    });
    const zalt::testing::ShownRow german[] = {
        {"1.5 kg", ""},         {"€1.5", ""},
        {"1.5 + 2", ""},        {"12.34", ""},
        {"1,000.5", ""},        {"5,50 + 2", "7,5"},
        {"1,5 kg", "1,5 kg"},   {"1.000.000 + 1", "1.000.001"},
        {"1.000,5", "1.000,5"}, {"12.345,67 €", "€12.345,67"},
    };
    expectRowsIn(QLocale(QLocale::German, QLocale::Germany), german);
}

// A prefixed unit is a unit, whichever way it is written: never a bare number.
TEST_F(NumberLines, PrefixedBitsAndBytes)
{
    expectRows({
        {"100 Mbit in MB", "12.5 MB"},
        {"1 Gbit in MB", "125 MB"},
        {"1 kbit in bit", "1,000 bit"},
        {"1 Mbit", "1 Mbit"},
        {"1 Tbit in GB", "125 GB"},
        {"1 Kibit in bit", "1,024 bit"},
        {"1 Mibit in Kibit", "1,024 Kibit"},
        {"2 GB in Gbit", "16 Gbit"},
        {"5 Mb", "5 Mbit"},
        {"10 kb in bit", "10,000 bit"},
        {"100 Mbits in MB", "12.5 MB"},
        {"5 MByte in kB", "5,000 kB"},
        {"2 kbytes in bit", "16,000 bit"},
        {"1 KB in bit", "8,000 bit"},
        {"3 b", "3 bit"},
        {"1 MBit", "1 Mbit"},
        {"1 KiBytes in bit", "8,192 bit"},
        // A word that only looks like one in capitals stays a word.
        {"EBIT 50000", "50,000"},
    });
}

// Products, quotients and chains of three numbers in scientific notation from 1E-50 to 1E50,
// against a 60-digit decimal reference: each shows the reference to ten significant digits, or
// nothing where a step of it held fewer digits than are shown (rounded below 10^-128).
TEST_F(NumberLines, ScientificArithmeticAgreesWithAWideReference)
{
    using Wide = boost::multiprecision::number<boost::multiprecision::cpp_dec_float<60>>;
    std::mt19937 random(20260511);
    std::uniform_int_distribution<int> digit(0, 9), exponent(-50, 50), operands(2, 3), coin(0, 1);

    // "d.ddddddddde-12", sometimes negative, sometimes with fewer digits.
    const auto number = [&] {
        std::string text = std::to_string(1 + digit(random) % 9) + ".";
        const int digits = coin(random) ? 9 : 1 + digit(random) % 4;
        for (int i = 0; i < digits; ++i)
            text += static_cast<char>('0' + digit(random));
        text += "e" + std::to_string(exponent(random));
        return (digit(random) < 2 ? "-" : "") + text;
    };
    // The leading digits a step's result holds: all 38 where they lie at 10^-128 or above, or
    // where it has no digit below that; else those from its leading digit down to 10^-128.
    const auto held = [](const Wide &result) {
        const Wide magnitude = abs(result);
        const int lead = static_cast<int>(floor(log10(magnitude)));
        Wide below = magnitude * pow(Wide(10), 128); // the digits below 10^-128 as a fraction
        below -= floor(below);
        return lead - 37 >= -128 || below < Wide("1e-20") ? 38 : lead + 129;
    };
    // Precision 10 shows up to twelve significant digits in scientific form.
    constexpr int kDigitsShown = 12;

    int shownLines = 0;
    int emptyLines = 0;
    for (int i = 0; i < 400; ++i) {
        const int count = operands(random);
        std::string line = number();
        Wide reference(line);
        int fewestHeld = 38;
        for (int k = 1; k < count; ++k) {
            const std::string next = number();
            const bool product = coin(random);
            line += product ? " * " : " / ";
            line += next;
            reference = product ? Wide(reference * Wide(next)) : Wide(reference / Wide(next));
            fewestHeld = std::min(fewestHeld, held(reference));
        }
        SCOPED_TRACE(line);
        const QString shown = shownAt(QString::fromStdString(line), 10);

        if (fewestHeld < kDigitsShown) {
            EXPECT_EQ(shown, QString()) << "reference " << reference.str(12, std::ios_base::scientific);
            ++emptyLines;
            continue;
        }
        ASSERT_FALSE(shown.isEmpty()) << "reference " << reference.str(12, std::ios_base::scientific);
        const Wide value(shown.toStdString());
        EXPECT_LE(abs(value - reference), abs(reference) * Wide("5e-10"))
            << shown.toStdString() << " against " << reference.str(12, std::ios_base::scientific);
        ++shownLines;
    }
    // Both kinds of line were tried.
    EXPECT_GT(shownLines, 300);
    EXPECT_GT(emptyLines, 0);
}
