#pragma once

#include <QWidget>

namespace zaltview {

class CleanFrameView;
class FilterableListView;

// The floating document list: a frameless, non-resizable window drawn by a `CleanFrameView` (stroke,
// background and soft shadow) around a `FilterableListView`. `ZaltListWindowController` sizes, places,
// shows and hides it; the application reaches the list through `filterableListView()`.
//
// Keyboard: the window opens with the search field focused. Up and Down (and Page Up, Page Down, Home,
// End) move the chosen row, and lead from the search field into the list; Return picks the chosen
// row (the list's delegate is asked to select it) wherever the focus stands, Space too but in the
// search field; Delete deletes it (not while the search field has the focus), Escape empties a typed
// search or else hides the window. Typing while the field has not the focus starts a search there:
// the field takes the focus and the key. Tab moves the focus between the search field and the list.
//
// Main thread only.
class ZaltListWindow : public QWidget {
    Q_OBJECT

public:
    // The appearance of the list window and of every view in it.
    enum class Theme { light, dark };

    // A top-level window (no parent): frameless, translucent where the display can show it, hidden.
    ZaltListWindow();
    ~ZaltListWindow() override;

    // Owned by the window, alive as long as it is.
    FilterableListView *filterableListView() const { return m_filterableListView; }
    CleanFrameView *frameView() const { return m_frameView; }

    // Every set applies the theme to the frame and passes it down to the list.
    Theme theme() const { return m_theme; }
    void setTheme(Theme theme);

    // The frame as the user sees it, in global coordinates: the window without the room its shadow
    // takes. Setting it moves and resizes the window so that the frame lies there.
    QRect contentGeometry() const;
    void setContentGeometry(const QRect &globalRect);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    void updateTheme();

    CleanFrameView *m_frameView = nullptr;
    FilterableListView *m_filterableListView = nullptr;
    Theme m_theme = Theme::light;
};

} // namespace zaltview
