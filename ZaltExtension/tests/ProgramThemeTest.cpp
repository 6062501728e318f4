// The widget looks as the program's window does: dark or light as the program's settings say, and
// again when they change while the widget runs.
#include "ProgramTheme.h"

#include "TodayViewController.h"
#include "WidgetTestSupport.h"
#include "WidgetWindow.h"

#include "Platform/ProgramSettings.h"
#include "ZaltView/CalculatorTheme.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/CleanFrameView.h"
#include "support/Contrast.h"
#include "support/TempFolder.h"

#include <QApplication>
#include <QDir>
#include <QSettings>

#include <gtest/gtest.h>

using zaltextension::ProgramTheme;
using zaltextension::WidgetWindow;

namespace {

// The frame view's panel colour in the night look; the checks compare its rgb only.
const QColor nightBackground(0x21, 0x22, 0x26);

class ProgramThemeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        zalttest::application();
        // Both the tests and ProgramTheme::apply() change the application palette, so it is saved
        // here and restored in TearDown for the tests that follow.
        desktop = QApplication::palette();
    }
    void TearDown() override
    {
        QApplication::setPalette(desktop);
        zalttest::processEvents();
    }

    // The program stores its look, as its settings do.
    void programStores(bool night) const
    {
        // The QSettings object is destroyed at the end of this function and writes its value to
        // the ini file then, so the file is on disk when the call returns.
        QSettings program(settingsFile, QSettings::IniFormat);
        program.setValue(platform::programsettings::nightThemeKey, night);
    }

    zalttest::TempFolder folder;
    // It is declared after `folder`, so the folder exists when its path is built.
    QString settingsFile = folder.filePath(QStringLiteral("Velmor/Zalt.conf"));
    QPalette desktop;
};

} // namespace

TEST_F(ProgramThemeTest, TheWidgetIsDarkOrLightAsTheProgramsWindowIs)
{
    const struct {
        const char *name;
        std::optional<bool> stored;
        bool night;
    } rows[] = {
        {"the program never ran: its default look, dark", std::nullopt, true},
        {"a light window", false, false},
        {"a dark window", true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Emptying the folder keeps one row's stored value out of the next; the "never ran" row
        // needs no file at all.
        QDir(folder.path()).removeRecursively();
        if (row.stored)
            programStores(*row.stored);
        // A desktop palette of the other kind, which the widget no longer follows.
        QApplication::setPalette(ProgramTheme::palette(!row.night));
        ProgramTheme theme(settingsFile);
        EXPECT_EQ(theme.night(), row.night);
        theme.apply();
        QSettings widgetSettings(folder.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
        WidgetWindow window(&widgetSettings, {QStringLiteral("zalt-widget"), QStringLiteral("main_thread")});
        window.show();
        zalttest::processEvents();
        const QColor panel = window.frameView()->backgroundColor();
        const QColor text = window.todayViewController()->calculatorView()->theme()->textColor;
        if (row.night) {
            EXPECT_EQ(panel.rgb(), nightBackground.rgb());
            EXPECT_EQ(text, zaltview::CalculatorTheme::nightTheme().textColor);
        } else {
            EXPECT_EQ(panel.rgb(), QColor(Qt::white).rgb());
            EXPECT_EQ(text, zaltview::CalculatorTheme::defaultTheme().textColor);
        }
        // Whatever the look, the text must keep at least a 4.5 contrast ratio on the panel.
        EXPECT_GE(zalttest::contrastRatio(text, panel), 4.5);
    }
}

TEST_F(ProgramThemeTest, AChangeOfTheProgramsLookReachesTheRunningWidget)
{
    programStores(false);
    ProgramTheme theme(settingsFile);
    theme.apply();
    QSettings widgetSettings(folder.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    WidgetWindow window(&widgetSettings, {QStringLiteral("zalt-widget"), QStringLiteral("main_thread")});
    window.show();
    zalttest::processEvents();
    ASSERT_EQ(window.frameView()->backgroundColor().rgb(), QColor(Qt::white).rgb());

    int changes = 0;
    QObject::connect(&theme, &ProgramTheme::changed, [&] { ++changes; });
    programStores(true);
    // The widget notices the change to the file later, so the test waits for the panel colour and
    // does not check it at once.
    EXPECT_TRUE(zalttest::waitUntil(
        [&] { return window.frameView()->backgroundColor().rgb() == nightBackground.rgb(); }));
    EXPECT_EQ(window.todayViewController()->calculatorView()->theme()->textColor,
              zaltview::CalculatorTheme::nightTheme().textColor);
    programStores(false);
    EXPECT_TRUE(zalttest::waitUntil(
        [&] { return window.frameView()->backgroundColor().rgb() == QColor(Qt::white).rgb(); }));
    // Two stored changes give exactly two changed signals.
    EXPECT_EQ(changes, 2);
}
