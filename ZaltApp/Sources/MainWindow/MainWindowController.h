#pragma once

#include "MainWindow.h"
#include "MainWindowDelegate.h"

#include "Platform/DelegatePointer.h"
#include "ZaltBridge/ZaltViewControllerDelegate.h"
#include "ZaltView/CalculatorView.h"

#include <QMenu>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <chrono>

namespace zaltapp {

// Shows `window`, restored when minimised (maximised or full screen where it was so), raised over the
// other windows and given the keys.
void bringToFront(QWidget *window);

class ImageButton;
class MainWindowControllerDelegate;

// Sits between the main window and the application controller. It passes the window's meaningful
// clicks on to its delegate, pops up the export menu and (from the gear) the window's menu, copies the grand
// total, shows "Click to copy" and "Result copied" in the bottom bar while the pointer is over a result
// (and for a while what Copy Result copied, or why it copied nothing),
// writes the total line after every calculation, keeps the window on screen when it is shown, and loads a
// text file into the editor. It owns no views and decides nothing about documents.
//
// The composition root fills the fields once, before start-up, and makes the controller the window's
// custom delegate, the calculator view's results delegate and the calculator view controller's
// delegate. The window, menu, panels and view controller are not owned: they outlive the controller.
// Main thread only.
class MainWindowController : public QObject,
                             public MainWindowDelegate,
                             public zaltview::CalculatorViewResultsDelegate,
                             public zaltbridge::ZaltViewControllerDelegate {
    Q_OBJECT

public:
    MainWindowController();
    ~MainWindowController() override;

    // The main window. Setting it makes the controller follow the window's visibility on screen
    // (and stop following the previous window's).
    MainWindow *window() const { return m_window; }
    void setWindow(MainWindow *window);
    // The menu the export button pops up.
    QMenu *exportMenu() const { return m_exportMenu; }
    void setExportMenu(QMenu *menu) { m_exportMenu = menu; }
    // The calculator view controller of the window's calculator view, kept for the application
    // controller.
    zaltbridge::ZaltViewController *zaltViewController() const { return m_zaltViewController; }
    void setZaltViewController(zaltbridge::ZaltViewController *controller)
    {
        m_zaltViewController = controller;
    }
    // The application controller, held weakly. Without one, its notifications are dropped.
    MainWindowControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(MainWindowControllerDelegate *delegate);

    // Moves the window inside the visible area of its screen (the one under the window's centre, else
    // the window's own): the left and bottom edges first, then the right and top ones, so that a window
    // larger than the area ends aligned with its right and top edges. Its size does not change. Called
    // before the window is brought to the front.
    void placeWindow();
    // Brings the window to the front (placed first, see placeWindow() and bringToFront()).
    void bringWindowUp();

    // Replaces the editor's text (clearing its undo history) with the text of the file at `path`, read
    // as UTF-8, each line cut before its first result separator (so an exported document becomes
    // input again). The delegate hears `mainWindowControllerWillReplaceText` first, so that the
    // document shown is kept and the file's text becomes a new one. A file that cannot be read as
    // UTF-8 text changes nothing; the result says whether the text was loaded.
    bool openFile(const QString &path);

    // The total line after a calculation: "Total: " and the grand total of `context`, or nothing when
    // the calculation has no grand total.
    void updateTotal(const zalt::Context &context);
    // ZaltViewControllerDelegate: after every applied calculation result, with the result's context.
    void zaltViewControllerDidCalculate(zaltbridge::ZaltViewController *controller,
                                        const zalt::ContextPtr &context) override;

    // MainWindowDelegate
    void windowAddButtonClicked(MainWindow *window) override;
    void windowListButtonClicked(MainWindow *window, ImageButton *sender) override;
    void windowSettingsButtonClicked(MainWindow *window) override;
    void windowExportButtonClicked(ImageButton *sender) override;
    void windowDidClosed(MainWindow *window) override;
    void windowGrandTotalClicked(MainWindow *window) override;

    // CalculatorViewResultsDelegate
    void calculatorViewResultViewEntered(zaltview::CalculatorView *view) override;
    void calculatorViewResultViewExited(zaltview::CalculatorView *view) override;
    void calculatorViewResultViewClicked(zaltview::CalculatorView *view) override;
    // Shows `message` in the bottom bar for messageDuration().
    void calculatorViewNothingCopied(zaltview::CalculatorView *view, const QString &message) override;
    // Shows "Result copied" in the bottom bar for messageDuration().
    void calculatorViewResultCopied(zaltview::CalculatorView *view, const QString &result) override;

    // How long a message that no pointer brought up stays in the bottom bar.
    std::chrono::milliseconds messageDuration() const { return m_messageDuration; }
    void setMessageDuration(std::chrono::milliseconds duration) { m_messageDuration = duration; }

    // The window's visibility on screen changed.
    void windowDidChangeOcclusionState();

private:
    // The bottom bar shows the latest of these: a hint while the pointer is over a result, a message of
    // a moment (Copy Result's outcome), and the total line once neither stands. A message gives way
    // to a hint that comes after it; when its time is up, a hint still held comes back.
    void showResultHint(const char *key, const char *comment);
    void hideResultHint();
    void showTimedMessage(const QString &message);
    void timedMessageExpired();
    // Shows `text` in the bar in place of the total line; none shows the total line again.
    void showInBar(const std::optional<QString> &text);
    // Puts the window's whole total line, label included, on the clipboard in both flavours.
    void copyGrandTotal(MainWindow *window);
    void showExportMenu(ImageButton *exportButton);

    QPointer<MainWindow> m_window;
    QPointer<QMenu> m_exportMenu;
    zaltbridge::ZaltViewController *m_zaltViewController = nullptr;
    platform::DelegatePointer<MainWindowControllerDelegate> m_delegate;
    QMetaObject::Connection m_occlusionConnection;
    // Long enough to be read after a key press, short enough not to stand in for the total.
    std::chrono::milliseconds m_messageDuration{4000};
    QTimer m_messageTimer;
    QString m_timedMessage;
    // The hint of the result under the pointer; none while the pointer is over no result.
    std::optional<QString> m_resultHint;
};

} // namespace zaltapp
