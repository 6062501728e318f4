// Which locale results are written in: the user's own, except C and POSIX (what LANG=C.UTF-8
// and LANG=POSIX give), which group no digits and write "1E+003", and are shown as en_US.
#include "Calculator/Calculator.h"
#include "Platform/Clock.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <mutex>
#include <span>

using namespace zalt;

namespace {

// One input line with the regular and short forms its result must show, compared as QString.
struct Row {
    const char16_t *line;
    const char16_t *regular;
    const char16_t *shortForm;
};

// Calculates the rows' lines as one document with a calculator made while `locale` is the
// default locale, and compares each line's result with its row.
void expectShownIn(const QLocale &locale, std::span<const Row> rows)
{
    SCOPED_TRACE(locale.name().toStdString());
    // Default-constructed, this captures the current default so it can be put back for later
    // tests.
    const QLocale previous;
    QLocale::setDefault(locale);
    ZaltEngineOptions options;
    // A fixed clock keeps time-dependent readings such as dates identical between runs.
    options.clock = platform::makeFixedClock(QStringLiteral("2026-03-28T09:00:00"), QStringLiteral("UTC"));
    auto calculator = std::make_shared<Calculator>(options);
    calculator->initialize();

    QStringList lines;
    for (const Row &row : rows)
        lines.append(QString::fromUtf16(row.line));
    Calculator::MultilineResult result;
    {
        // The calculation runs with the engine lock held; the scope releases it before stop().
        std::lock_guard lock(calculator->engineLock());
        result = calculator->calculate(lines.join(u'\n'), std::make_shared<Context>());
    }
    // Stopping and restoring the locale come before any assertion, because a failing ASSERT_EQ
    // returns early and would otherwise leave the default locale changed for later tests.
    calculator->stop();
    QLocale::setDefault(previous);

    // The rows were joined with '\n', so result line i belongs to row i.
    ASSERT_EQ(result.lines.size(), qsizetype(rows.size()));
    qsizetype index = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(QString::fromUtf16(row.line).toStdString());
        const FormattedValue &shown = result.lines.at(index++).formattedValue;
        EXPECT_EQ(shown.regular(), QString::fromUtf16(row.regular));
        EXPECT_EQ(shown.shortForm(), QString::fromUtf16(row.shortForm));
    }
}

} // namespace

TEST(LocaleFormattingTest, CAndPosixFormatAsUnitedStatesEnglish)
{
    // The short form switches to E notation for large magnitudes: 12345678901 shows as 1.235E10,
    // while 1,234.57 stays as it is.
    const Row rows[] = {
        {u"$1200", u"$1,200", u"$1,200"},
        {u"24000 kb", u"24,000 kbit", u"2.4E4 kbit"},
        {u"1234.5678", u"1,234.57", u"1,234.57"},
        {u"1000 in sci", u"1E3", u"1E3"},
        {u"0.000012345 in sci", u"1.235E-5", u"1.235E-5"},
        {u"12345678901", u"12,345,678,901", u"1.235E10"},
        {u"-1234567.891", u"-1,234,567.89", u"-1.235E6"},
        {u"12.5 USD", u"$12.50", u"$12.50"},
        {u"March 5 2024 10:30", u"3/5/24, 10:30\u202FAM", u"3/5/24"},
    };
    for (const char16_t *name : {u"C", u"POSIX", u"C.UTF-8"}) {
        SCOPED_TRACE(QString::fromUtf16(name).toStdString());
        const QLocale locale(QString::fromUtf16(name));
        // Each name must resolve to the C language first, so the rows test that fallback rather
        // than some real locale.
        ASSERT_EQ(locale.language(), QLocale::C);
        expectShownIn(locale, rows);
    }
}

TEST(LocaleFormattingTest, RealLocalesKeepTheirOwnRules)
{
    const Row german[] = {
        {u"$1200", u"$1.200", u"$1.200"},
        {u"1234,5678", u"1.234,57", u"1.234,57"},
        {u"0,000012345 in sci", u"1,235E-5", u"1,235E-5"},
        {u"March 5 2024 10:30", u"05.03.24, 10:30", u"05.03.24"},
    };
    // German swaps the separators: a dot groups thousands and a comma marks decimals, in input as
    // well as output.
    expectShownIn(QLocale(QStringLiteral("de_DE")), german);
    // French groups digits with U+202F, a narrow no-break space, and uses a decimal comma in the
    // short form.
    const Row french[] = {{u"24000 kb", u"24\u202F000 kbit", u"2,4E4 kbit"}};
    expectShownIn(QLocale(QStringLiteral("fr_FR")), french);
    const Row british[] = {{u"March 5 2024 10:30", u"05/03/2024, 10:30", u"05/03/2024"}};
    expectShownIn(QLocale(QStringLiteral("en_GB")), british);
}
