// The widget's window: a frameless panel that hosts the widget and asks it for updates.
#include "WidgetWindow.h"

#include "TodayViewController.h"
#include "WidgetTestSupport.h"

#include "ZaltView/CalculatorView.h"
#include "ZaltView/CleanFrameView.h"
#include "support/TempFolder.h"

#include <QSettings>

#include <gtest/gtest.h>

using zaltextension::TodayViewController;
using zaltextension::WidgetWindow;

TEST(WidgetWindowTest, HostsTheWidgetRestoringItsTextWhenShownAndSavingItWhenHidden)
{
    zalttest::application();
    zalttest::TempFolder folder;
    QSettings settings(folder.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    // The stored text must be in place before the window is built, so that showing it can restore
    // it.
    settings.setValue(TodayViewController::textKey, QStringLiteral("12 / 4"));

    {
        WidgetWindow window(&settings, {QStringLiteral("zalt-widget"), QStringLiteral("main_thread")});
        EXPECT_TRUE(window.windowFlags().testFlag(Qt::FramelessWindowHint));
        // The offscreen platform shows translucent windows: the panel draws its rounded shadow.
        EXPECT_TRUE(window.testAttribute(Qt::WA_TranslucentBackground));
        EXPECT_GT(window.frameView()->shadowMargin(), 0);
        TodayViewController *today = window.todayViewController();
        ASSERT_NE(today, nullptr);
        // The exact margins around the widget's content are part of what is checked.
        EXPECT_EQ(today->contentsMargins(), QMargins(29, 9, 0, 13));

        // Showing loads the widget, and the restored text is then in the view.
        window.show();
        zalttest::processEvents();
        EXPECT_TRUE(today->loaded());
        EXPECT_EQ(today->calculatorView()->text(), QStringLiteral("12 / 4"));
        // 12 / 4 yields the single result 3.
        EXPECT_TRUE(zalttest::waitUntil(
            [&] { return today->calculatorView()->results() == QStringList{QStringLiteral("3")}; }));

        today->calculatorView()->insertText(QStringLiteral(" + 1"));
        // The check follows hide() without processing events, so hiding must save at once.
        window.hide();
        EXPECT_EQ(settings.value(TodayViewController::textKey), QStringLiteral("12 / 4 + 1"));

        // Show followed by close saves the appended "0", giving "12 / 4 + 10".
        today->calculatorView()->insertText(QStringLiteral("0"));
        window.show();
        window.close();
        EXPECT_EQ(settings.value(TodayViewController::textKey), QStringLiteral("12 / 4 + 10"));
    }
    // The next run finds it.
    WidgetWindow next(&settings, {QStringLiteral("zalt-widget"), QStringLiteral("main_thread")});
    // A window built on the same settings restores what the first one saved.
    next.show();
    zalttest::processEvents();
    EXPECT_EQ(next.todayViewController()->calculatorView()->text(), QStringLiteral("12 / 4 + 10"));
}

TEST(WidgetWindowTest, TypedTextIsSavedOnceTheTypingStops)
{
    zalttest::application();
    zalttest::TempFolder folder;
    QSettings settings(folder.filePath(QStringLiteral("widget.conf")), QSettings::IniFormat);
    settings.setValue(TodayViewController::textKey, QStringLiteral("1 + 1"));
    WidgetWindow window(&settings, {QStringLiteral("zalt-widget"), QStringLiteral("main_thread")});
    window.show();
    zalttest::processEvents();
    zaltview::CalculatorView *view = window.todayViewController()->calculatorView();
    ASSERT_EQ(view->text(), QStringLiteral("1 + 1"));

    // While the window stays in front, shown and active: the pause after the last keystroke saves.
    view->insertText(QStringLiteral(" + 1"));
    // Editing starts the save timer; the second insertion comes before it fires.
    ASSERT_TRUE(window.saveTimer()->isActive());
    view->insertText(QStringLiteral("0"));
    // Nothing has been saved yet, so the stored text is still "1 + 1".
    EXPECT_EQ(settings.value(TodayViewController::textKey), QStringLiteral("1 + 1"));
    EXPECT_TRUE(zalttest::waitUntil(
        [&] { return settings.value(TodayViewController::textKey) == QStringLiteral("1 + 1 + 10"); }));
    // After the save the timer is stopped, so no further save is pending.
    EXPECT_FALSE(window.saveTimer()->isActive());
}
