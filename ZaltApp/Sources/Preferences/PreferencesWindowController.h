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
// chosen pane; with a single pane there is no toolbar. The window's title is the chosen pane's. The
// items get their icons when the window is first shown: reading the desktop's icon theme takes long,
// and the program's start does not wait for it.
//
// Main thread only. The panes are not owned by the caller after construction: their views become
// part of the window, which this controller owns.
class PreferencesWindowController final : public QObject {
    Q_OBJECT

public:
    explicit PreferencesWindowController(QList<PreferencesPane *> panes, QObject *parent = nullptr);
    ~PreferencesWindowController() override;

    QWidget *window() const { return m_window.get(); }
    QToolBar *toolbar() const { return m_toolbar; }
    const QList<PreferencesPane *> &panes() const { return m_panes; }

    // Shows the window in front and activates it.
    void showWindow();
    // Hides the window.
    void close();

    // The pane shown; switching also retitles the window.
    PreferencesPane *selectedPane() const;
    void selectPane(const QString &identifier);

    // Keeps the window above other windows (the main window's always-on-top level) or not.
    void setAlwaysOnTop(bool onTop);
    bool isAlwaysOnTop() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void show(int index);
    void setPaneIcons();

    std::unique_ptr<QWidget> m_window;
    QToolBar *m_toolbar = nullptr;
    QStackedWidget *m_stack = nullptr;
    QActionGroup *m_group = nullptr;
    QList<PreferencesPane *> m_panes;
    bool m_paneIconsSet = false;
};

} // namespace zaltapp
