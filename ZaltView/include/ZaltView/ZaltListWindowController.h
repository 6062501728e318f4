#pragma once

#include <QObject>
#include <QPointer>

#include <memory>

namespace zaltview {

class FilterableListView;
class ZaltListWindow;

// Makes the document list window once, then shows it under the control that opened it (or in the
// middle of the screen) and hides it again. The window floats above ordinary windows and hides itself
// as soon as another window becomes active, so a click anywhere else closes it. Hidden otherwise (a
// pick, Escape, close()), it hands the keyboard back to the window of the control that opened it, so
// the next keys go there even where no window manager does so.
//
// The application makes one controller at start and keeps it; the controller owns its window.
// Main thread only.
class ZaltListWindowController : public QObject {
    Q_OBJECT

public:
    // The window's width and the room its search row and margins take above the rows.
    static constexpr int windowWidth = 230;
    static constexpr int chromeHeight = 56;
    static constexpr int minimumHeight = 120;
    static constexpr int maximumHeight = 300;

    explicit ZaltListWindowController(QObject *parent = nullptr);
    ~ZaltListWindowController() override;

    ZaltListWindow *zaltListWindow() const { return m_window.get(); }
    FilterableListView *filterableListView() const;

    // The content height for `rowCount` rows: 33 points a row plus the chrome, kept within
    // 120 ..= 300.
    static int heightForRowCount(int rowCount);

    // Sizes the window for the delegate's row count at this moment (the height is not changed while it
    // stays open), places it, reloads the list and shows and activates it with the search field
    // focused (the window itself while there is nothing to search).
    // `sender` is the control that was clicked: a widget in a visible window places the frame right
    // under it, its left edge 40 pixels left of the sender's; anything else (or none) centres the
    // window on the screen of the active window (the primary screen when none is active).
    void showWindow(QObject *sender = nullptr);
    // Hides the window and clears its focus. Hiding never counts as closing the application's last
    // window.
    void close();
    // The window stopped being the active window: its focus is cleared and it is hidden.
    void windowDidResignMain();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<ZaltListWindow> m_window;
    // The window of the control that opened the list, until the list hands the keyboard back to it;
    // none when it was opened from elsewhere or another window took the keyboard.
    QPointer<QWidget> m_openerWindow;
};

} // namespace zaltview
