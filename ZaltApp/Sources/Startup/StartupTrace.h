#pragma once

#include <QElapsedTimer>
#include <QLoggingCategory>
#include <QObject>
#include <QPointer>

#include <functional>

class QWidget;
class QWindow;

// The start-up trace's own category, "zalt.app.startup": its lines are debug lines, off unless asked
// for (QT_LOGGING_RULES='zalt.app.startup.debug=true').
Q_DECLARE_LOGGING_CATEGORY(lcStartup)

namespace zaltapp {

// A trace of the program's start, for measuring it: how long after main() began each stage was
// reached, as lines "Start-up: <stage> at <N> ms". Besides the stages main() marks, it follows the
// main window's frames: the first frame painted, and the first frame painted with the document and
// its results. bench/startup-figures.sh times these lines from outside.
//
// While the category's debug lines are off (the default) it marks nothing and watches nothing.
// Main thread only.
class StartupTrace final : public QObject {
public:
    // The clock starts here: made first in main().
    StartupTrace();
    ~StartupTrace() override;

    // Logs that `stage` is reached now.
    void mark(const char *stage);
    // Follows the frames of `window` (shown already, or shown later): marks the first frame painted,
    // then the first frame painted while `documentShown` holds (asked just before each frame), then
    // stops watching.
    void followFrames(QWidget *window, std::function<bool()> documentShown);

protected:
    bool event(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void watchWindowHandle();
    // A frame is about to be painted: after it is flushed, mark it when it is one of the two.
    void framePainting();
    void stopWatching();

    QElapsedTimer m_clock;
    QPointer<QWidget> m_window;
    QPointer<QWindow> m_windowHandle;
    std::function<bool()> m_documentShown;
    bool m_firstFrameMarked = false;
    bool m_frameQueued = false;
    bool m_frameWithDocument = false;
};

} // namespace zaltapp
