#pragma once

#include "MainWindow.h"
#include "MainWindowControllerDelegate.h"
#include "MainWindowDelegate.h"

#include "support/Printers.h"
#include "support/TestApplication.h"

#include <QColor>
#include <QEnterEvent>
#include <QString>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <ostream>

QT_BEGIN_NAMESPACE
inline void PrintTo(const QColor &color, std::ostream *os)
{
    *os << color.name(QColor::HexArgb).toStdString();
}
inline void PrintTo(const QRect &rect, std::ostream *os)
{
    *os << "(" << rect.x() << ", " << rect.y() << ", " << rect.width() << " x " << rect.height() << ")";
}
inline void PrintTo(const QPoint &point, std::ostream *os)
{
    *os << "(" << point.x() << ", " << point.y() << ")";
}
QT_END_NAMESPACE

namespace apptest {

using namespace std::chrono_literals;

using zalttest::application;
using zalttest::processEvents;
using zalttest::waitUntil;

// A window as the composition root makes it, with fades that finish at once.
inline std::unique_ptr<zaltapp::MainWindow> makeMainWindow(const QRect &frame = QRect(100, 100, 370, 360))
{
    auto window = std::make_unique<zaltapp::MainWindow>(frame);
    window->setFadeDuration(0ms);
    window->setMinimumSize(310, 116);
    window->setTitle(QStringLiteral("Zalt"));
    return window;
}

// Shows `window`, activates it and waits until the window system has it on screen.
inline bool showAndActivate(QWidget &window)
{
    window.show();
    window.activateWindow();
    return QTest::qWaitForWindowExposed(&window) && QTest::qWaitForWindowActive(&window);
}

// The centre of `widget` in its window's coordinates.
inline QPoint centerInWindow(const QWidget *widget)
{
    return widget->mapTo(widget->window(), widget->rect().center());
}

// Presses the left button at `from` (window coordinates), moves the pointer by `delta` and releases it
// there, at the same place on the screen even when the window has moved or resized meanwhile.
inline void dragInWindow(QWidget &window, QPoint from, QPoint delta)
{
    QWindow *handle = window.windowHandle();
    const QPoint globalEnd = window.mapToGlobal(from + delta);
    QTest::mousePress(handle, Qt::LeftButton, {}, from);
    QTest::mouseMove(handle, from + delta);
    // A move of the window reaches it as a queued geometry change.
    zalttest::processEvents();
    QTest::mouseRelease(handle, Qt::LeftButton, {}, window.mapFromGlobal(globalEnd));
}

// Records what the main window reports, in order.
class RecordingWindowDelegate final : public zaltapp::MainWindowDelegate {
public:
    QStringList events;
    QList<const void *> senders;

    void windowAddButtonClicked(zaltapp::MainWindow *window) override { record("add", window); }
    void windowListButtonClicked(zaltapp::MainWindow *, zaltapp::ImageButton *sender) override
    {
        record("list", sender);
    }
    void windowSettingsButtonClicked(zaltapp::MainWindow *window) override { record("settings", window); }
    void windowExportButtonClicked(zaltapp::ImageButton *sender) override { record("export", sender); }
    void windowDidClosed(zaltapp::MainWindow *window) override { record("closed", window); }
    void windowGrandTotalClicked(zaltapp::MainWindow *window) override { record("total", window); }

private:
    void record(const char *event, const void *sender)
    {
        events.append(QLatin1String(event));
        senders.append(sender);
    }
};

// Records what the main window controller passes on, in order.
class RecordingControllerDelegate final : public zaltapp::MainWindowControllerDelegate {
public:
    QStringList events;
    zaltapp::ImageButton *listButton = nullptr;

    void mainWindowControllerSettingsClicked() override { events.append(QStringLiteral("settings")); }
    void mainWindowControllerAddClicked() override { events.append(QStringLiteral("add")); }
    void mainWindowControllerListClicked(zaltapp::ImageButton *button) override
    {
        events.append(QStringLiteral("list"));
        listButton = button;
    }
    void mainWindowControllerOcclusionChanged() override { events.append(QStringLiteral("occlusion")); }
    void mainWindowControllerWillReplaceText() override { events.append(QStringLiteral("replace")); }
    void mainWindowControllerWindowClosed() override { events.append(QStringLiteral("closed")); }
};

} // namespace apptest
