#pragma once

#include <QList>
#include <QObject>

#include <memory>

class QActionGroup;
class QStackedWidget;
class QToolBar;
class QWidget;

namespace zaltapp {

class PreferencesPane;

// The preferences window: a toolbar with one item per pane (icon and title, left-aligned) above the
// chosen pane; with a single pane there is no toolbar. The window's title is the chosen pane's.
//
// The window is built when first needed (shown, or asked for): its toolbar's icons come from the
// desktop's icon theme, which takes long to read, and the program's start does not wait for them.
// Until then the panes live on their own and the window's level is only remembered.
//
// Main thread only. The panes are not owned by the caller after construction: this controller owns
// them, and once the window is built their views are part of it.
class PreferencesWindowController final : public QObject {
    Q_OBJECT

public:
    explicit PreferencesWindowController(QList<PreferencesPane *> panes, QObject *parent = nullptr);
    ~PreferencesWindowController() override;

    // Both build the window when it is not built yet.
    QWidget *window();
    QToolBar *toolbar();
    const QList<PreferencesPane *> &panes() const { return m_panes; }
    // Whether the window has been built.
    bool isWindowBuilt() const { return m_window != nullptr; }

    // Shows the window in front and activates it.
    void showWindow();
    // Hides the window (nothing to hide before it is built).
    void close();

    // The pane shown; switching also retitles the window.
    PreferencesPane *selectedPane();
    void selectPane(const QString &identifier);

    // Keeps the window above other windows (the main window's always-on-top level) or not.
    void setAlwaysOnTop(bool onTop);
    bool isAlwaysOnTop() const { return m_alwaysOnTop; }

private:
    void buildWindow();
    void show(int index);

    std::unique_ptr<QWidget> m_window;
    QToolBar *m_toolbar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QActionGroup *m_group = nullptr;
    QList<PreferencesPane *> m_panes;
    bool m_alwaysOnTop = false;
};

} // namespace zaltapp
