#pragma once

#include "AppController.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

namespace zaltapp {

class DemoPlayer;
class ZaltApp;

// The program's application-level events: the launch, termination, the application losing the
// focus, a re-opening (launching the program again while it runs) and opening document files. It
// takes the application controller from the composition root at launch and forwards the events to
// it and to the main window.
//
// Document files given while the store is still listing its folder are opened once it is done, so
// that loading the latest document does not replace them. The root must outlive this object.
// Main thread only.
class AppDelegate final : public QObject {
    Q_OBJECT
public:
    explicit AppDelegate(ZaltApp &root, QObject *parent = nullptr);
    ~AppDelegate() override;

    // Taken from the root at launch.
    AppController *appController() const { return m_appController; }
    DemoPlayer *demoPlayer() const { return m_demoPlayer; }

    // The launch: builds the demo player with the main window (registering the settings' defaults
    // first) and the application controller, hands over the Demo menu item and runs the start
    // sequence. With the launch word "demo" the Demo menu joins the main window's menu.
    void applicationWillFinishLaunching();
    // Launch has finished: the main window is on screen with its first frame painted (or the start
    // showed no window, or the desktop keeps the window out of sight for a second). Gives the
    // program's windows their icon from the desktop's icon theme, which takes long to read: the first
    // frame does not wait for it. Runs once.
    void applicationDidFinishLaunching();
    // Saves the current text (kept in a file of its own when the store cannot take it), then the
    // window frame and the result pane width. `leaving` says whether the event loop may still turn.
    void applicationWillTerminate(AppController::Leaving leaving = AppController::Leaving::withEventLoop);
    // The application stopped being active: remembers when, then tries a silent update install
    // (which needs the person to have been away a while, so this attempt only logs).
    void applicationDidResignActive();
    // Closing the last window never quits the program.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return false; }
    // Places the main window on screen, shows it in front and activates it. Always true.
    bool applicationShouldHandleReopen();
    // Opens a document file: a path whose extension is exactly "zalt" goes into the calculator;
    // any other file is ignored. Always true (the request was handled).
    bool openFile(const QString &path);
    // Another launch of the program handed over its arguments: a re-opening, then each document
    // argument is opened.
    void handleRelaunch(const QStringList &arguments);
    // This launch's document arguments, opened once the store is ready.
    void openDocuments(const QStringList &paths);

private:
    bool storeIsReady() const;
    void openPendingDocuments();

    ZaltApp &m_root;
    AppController *m_appController = nullptr;
    DemoPlayer *m_demoPlayer = nullptr;
    QStringList m_pendingDocuments;
    bool m_storeReady = false;
    bool m_launchFinished = false;
    QMetaObject::Connection m_launchFinishing;
};

} // namespace zaltapp
