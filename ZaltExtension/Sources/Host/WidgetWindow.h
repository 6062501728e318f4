#pragma once

#include <QStringList>
#include <QTimer>
#include <QWidget>

#include <chrono>

class QSettings;

namespace zaltview {
class CleanFrameView;
}

namespace zaltextension {

class TodayViewController;

// The widget's home, since the desktop has no widget host of its own to put it in: a small
// frameless window, a rounded panel with a soft shadow where the display can show translucent
// windows (a plain opaque panel otherwise), holding the widget inside the margins it asks for.
//
// As the widget's host it asks for fresh content when the window is first shown (which restores
// the saved text), a second after typing stops, and whenever the window is hidden or closed, loses
// activation, or the program quits (which save the text). Dragging the panel outside the calculator and the
// buttons moves the window, its edges resize it; Ctrl+W or Ctrl+Q closes it. Main thread only.
class WidgetWindow : public QWidget {
    Q_OBJECT
public:
    // As TodayViewController's: the widget's own settings (not owned, must outlive the window) and
    // the launch arguments.
    WidgetWindow(QSettings *settings, const QStringList &arguments);
    ~WidgetWindow() override;

    TodayViewController *todayViewController() const { return m_todayViewController; }
    zaltview::CleanFrameView *frameView() const { return m_frameView; }

    // Asks the widget for fresh content.
    void requestUpdate();

    // How long the text must stay unchanged before it is saved.
    static constexpr std::chrono::milliseconds saveDelay{1000};
    // Runs while typed text waits for its save.
    QTimer *saveTimer() const { return m_saveTimer; }

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    void updateFrameColors();

    zaltview::CleanFrameView *m_frameView = nullptr;
    TodayViewController *m_todayViewController = nullptr;
    QTimer *m_saveTimer = nullptr;
    bool m_translucent = false;
};

} // namespace zaltextension
