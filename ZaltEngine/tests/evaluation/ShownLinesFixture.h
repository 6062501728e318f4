#pragma once

// Lines through the whole calculator, as the user sees them beside each line. A row's text may
// hold several lines; the result of its last line is checked ("" for none). No exchange rates
// are installed: currencies are units that convert to nothing.
#include "Calculator/Calculator.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <initializer_list>
#include <memory>
#include <mutex>

namespace zalt::testing {

struct ShownRow {
    const char *lines;
    const char *shown;
};

class ShownLinesTest : public ::testing::Test {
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

    static void expectRows(std::initializer_list<ShownRow> rows)
    {
        for (const ShownRow &row : rows) {
            SCOPED_TRACE(row.lines);
            EXPECT_EQ(shown(QString::fromUtf8(row.lines)), QString::fromUtf8(row.shown));
        }
    }

    static inline std::shared_ptr<Calculator> s_calculator;
};

} // namespace zalt::testing
