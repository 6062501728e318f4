// Lines as people write them, through the whole calculator: what the user sees beside each line.
// A row's text may hold several lines; the result of its last line is checked ("" for none).
// Each table is one rule of reading.
#include "Calculator.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <mutex>

using namespace zalt;

namespace {

struct Row {
    const char *lines;
    const char *shown;
};

class LineReading : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        s_calculator = std::make_shared<Calculator>();
        s_calculator->initialize();
    }
    static void TearDownTestSuite()
    {
        s_calculator->stop();
        s_calculator.reset();
        QLocale::setDefault(QLocale::c());
    }

    static QString shown(const QString &text)
    {
        std::lock_guard lock(s_calculator->engineLock());
        const auto result = s_calculator->calculate(text, std::make_shared<Context>());
        return result.lines.constLast().formattedValue.regular().value_or(QString());
    }

    static void expectRows(std::initializer_list<Row> rows)
    {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.lines);
            EXPECT_EQ(shown(QString::fromUtf8(row.lines)), QString::fromUtf8(row.shown));
        }
    }

    static inline std::shared_ptr<Calculator> s_calculator;
};

} // namespace

// A capital K apart from its number is the kelvin; the thousand needs the letter glued to the
// number. A scale word that names no unit stays the scale apart too.
TEST_F(LineReading, CapitalKApartIsTheKelvin)
{
    expectRows({
        {"300 K in °C", "26.85 °C"},
        {"0 K in °F", "-459.67 °F"},
        {"5 K", "5 K"},
        {"273.15 K + 10 °C", "10 °C"},
        {"120K", "120,000"},
        {"$5K", "$5,000"},
        {"2.5K + 1", "2,501"},
        {"120k", "120,000"},
        {"5 k", "5,000"},
        {"1.5 bn", "1,500,000,000"},
        // Bytes keep their capital K.
        {"1 KB in bit", "8,000 bit"},
    });
}

// "fl oz" is the US fluid ounce, a volume; "oz" alone the ounce of weight; "fl" alone no unit.
TEST_F(LineReading, FluidOunce)
{
    expectRows({
        {"8 fl oz in ml", "236.59 ml"},
        {"16 fl oz", "16 fl oz"},
        {"1 cup in fl oz", "8 fl oz"},
        {"2 fluid ounces + 1 tbsp in ml", "73.93 ml"},
        {"4 oz in g", "113.4 g"},
        {"8 fl oz in g", ""},
        {"5 fl in ml", ""},
    });
}
