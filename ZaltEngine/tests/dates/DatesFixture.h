#pragma once

// A calculator whose clock stands at Saturday 28 March 2026, 09:00 in Berlin (the weekend the
// clocks go forward), in the United States English locale, and helpers that show dates as that
// zone's wall clock.
#include "Calculator/Calculator.h"
#include "Dates/DateCalendar.h"
#include "Platform/Clock.h"
#include "ZaltEngine/IsEquatable.h"

#include <QLocale>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace zalt::testing {

inline const QTimeZone &berlin()
{
    static const QTimeZone zone("Europe/Berlin");
    return zone;
}

// The instant of a Berlin wall-clock reading.
inline Date berlinTime(int year, int month, int day, int hour = 12, int minute = 0, int second = 0)
{
    return DateCalendar::fromWallClock(QDate(year, month, day), QTime(hour, minute, second), berlin());
}

// "2026-03-28 09:00:00", as a Berlin clock shows the date; "nan" for NaN.
inline std::string shownInBerlin(Date date)
{
    if (!date.isValid())
        return "nan";
    return (DateCalendar::wallDate(date, berlin()).toString(Qt::ISODate) + u' ' +
            DateCalendar::wallTime(date, berlin()).toString(QStringLiteral("HH:mm:ss")))
        .toStdString();
}

inline std::shared_ptr<platform::FixedClock> saturdayMorningInBerlin()
{
    return std::make_shared<platform::FixedClock>(berlinTime(2026, 3, 28, 9, 0), berlin());
}

class DatesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        m_clock = saturdayMorningInBerlin();
        m_calculator = std::make_shared<Calculator>(options());
        m_calculator->initialize();
    }
    // What the fixture's calculator is built with: the fixture's clock.
    virtual ZaltEngineOptions options()
    {
        ZaltEngineOptions options;
        options.clock = m_clock;
        return options;
    }
    void TearDown() override
    {
        m_calculator->stop();
        QLocale::setDefault(QLocale::c());
    }

    Calculator &calculator() { return *m_calculator; }
    platform::FixedClock &clock() { return *m_clock; }

    // The line's pieces as extraction leaves them.
    MutableElementList extract(const QString &line)
    {
        Context context;
        return m_calculator->extract(line, context);
    }

    // The line calculated alone, in a context holding the global context's data.
    Calculator::Result calculate(const QString &line)
    {
        std::lock_guard lock(m_calculator->engineLock());
        auto context = std::make_shared<Context>();
        Calculator::MultilineResult result = m_calculator->calculate(line, context);
        return result.lines.isEmpty() ? Calculator::Result{} : result.lines.front();
    }

    std::shared_ptr<platform::FixedClock> m_clock;
    std::shared_ptr<Calculator> m_calculator;
};

} // namespace zalt::testing
