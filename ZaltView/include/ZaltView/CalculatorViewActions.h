#pragma once

#include "ZaltView/CalculatorTheme.h"

#include <QColor>
#include <QObject>
#include <QPalette>
#include <QPoint>
#include <QPointer>

#include <functional>
#include <optional>

class QAction;
class QMenu;
class QWidget;

namespace zaltview {

class TextView;

// The editing commands of one calculator view as actions: the usual Undo, Redo, Cut, Copy, Paste
// and Select All, and the calculator's own Copy Result (Ctrl+Shift+C: the result beside the line
// that holds the caret), Copy All (the text with its results), Parentheses (Ctrl+( or
// Ctrl+Shift+9: around the selection or the current line) and Delete All (Ctrl+Shift+Delete: the
// whole text, as one step that Undo brings back).
//
// The view owns them and carries them, so their shortcuts work while the keyboard focus is in the
// view, whether or not a menu shows them. The view's context menu offers them (without Delete
// All); a window adds all of them to a menu of its own with addTo(). Each action is enabled only
// when it can act: Undo and Redo by the history, Cut and Copy by a selection, Copy Result by a
// text (on a line without a result it says why it copies nothing), the commands that change the
// text only while it is editable. Main thread only.
class CalculatorViewActions final : public QObject {
    Q_OBJECT
public:
    // What the actions take of the calculator view that makes them.
    struct View {
        // The view, which owns the actions and carries their shortcuts, and its text view, which
        // undoes, redoes, pastes and selects all.
        QWidget &widget;
        TextView &textView;
        // The view's own commands (see CalculatorView).
        std::function<void()> cut;
        std::function<void()> copy;
        std::function<void()> copyResult;
        std::function<void()> copyAll;
        std::function<void()> surroundWithParentheses;
        std::function<void()> deleteAll;
        // The view's theme as it is set at the time of asking, and what its text is drawn on.
        const std::optional<CalculatorTheme> &theme;
        std::function<QColor()> colorBehindText;
    };

    explicit CalculatorViewActions(View view);
    ~CalculatorViewActions() override;

    QAction *undoAction() const { return m_undo; }
    QAction *redoAction() const { return m_redo; }
    QAction *cutAction() const { return m_cut; }
    QAction *copyAction() const { return m_copy; }
    QAction *pasteAction() const { return m_paste; }
    QAction *selectAllAction() const { return m_selectAll; }
    QAction *copyResultAction() const { return m_copyResult; }
    QAction *copyAllAction() const { return m_copyAll; }
    QAction *parenthesesAction() const { return m_parentheses; }
    QAction *deleteAllAction() const { return m_deleteAll; }

    // Adds every action to `menu`, grouped by separators, Delete All last; the actions' states are
    // brought up to date whenever the menu opens.
    void addTo(QMenu *menu) const;
    // A new context menu in the view's colours (owned by `parent`, deleted when it closes if the
    // caller shows it with exec() and deletes it, or when `parent` goes): Undo, Redo, Cut, Copy,
    // Paste, Select All, Copy Result, Copy All and Parentheses.
    QMenu *createContextMenu(QWidget *parent) const;
    // Pops up the view's context menu at `globalPosition` (a point of the screen), with `windowMenu`
    // after its commands as a submenu when given; the menu goes when it closes.
    void popUpContextMenu(QPoint globalPosition, QMenu *windowMenu) const;
    // The colours of a menu over the view: its background, its theme's text and selection.
    QPalette menuPalette() const;

public slots:
    // Enables each action by what it can do now.
    void updateActions();

private:
    QAction *makeAction(const QString &text, const QList<QKeySequence> &shortcuts);
    // Reads the clipboard again, then updates the actions.
    void clipboardChanged();
    // A menu is about to show the actions: reads the clipboard when it has not been read yet.
    void updateActionsForMenu();

    View m_view;
    // Null once the view is gone.
    QPointer<QWidget> m_widget;
    QAction *m_undo = nullptr;
    QAction *m_redo = nullptr;
    QAction *m_cut = nullptr;
    QAction *m_copy = nullptr;
    QAction *m_paste = nullptr;
    QAction *m_selectAll = nullptr;
    QAction *m_copyResult = nullptr;
    QAction *m_copyAll = nullptr;
    QAction *m_parentheses = nullptr;
    QAction *m_deleteAll = nullptr;
    // Whether the clipboard holds something the view can paste, as of its last change: asking the
    // window system costs a round trip to the clipboard's owner, too slow for every keystroke, and the
    // view's start does not wait for it. Unknown (Paste enabled) until the clipboard changes or a menu
    // shows the command.
    std::optional<bool> m_clipboardPastable;
};

} // namespace zaltview
