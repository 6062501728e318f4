// The calculator view's editing commands, with their shortcuts, and its context menu.
#include "ZaltView/CalculatorViewActions.h"

#include "ZaltView/TextStorage.h"
#include "ZaltView/TextView.h"

#include <QAction>
#include <QClipboard>
#include <QGuiApplication>
#include <QMenu>
#include <QTextDocument>

namespace zaltview {

namespace {

// Looks up `source` in the "ZaltView" translation context, and `comment` tells translators which
// sense is meant. With no translation loaded, `source` comes back unchanged.
QString text(const char *source, const char *comment)
{
    return QCoreApplication::translate("ZaltView", source, comment);
}

} // namespace

// The actions are children of this object, and this object is a child of the view's widget, so all
// of them are deleted with that widget. m_widget is checked in updateActions, clipboardChanged and
// menuPalette, and those methods do less or nothing once it is null.
CalculatorViewActions::CalculatorViewActions(View view)
    : QObject(&view.widget), m_view(std::move(view)), m_widget(&m_view.widget)
{
    TextView *textView = &m_view.textView;
    // Standard keys take the platform's bindings, which can be several sequences or none. Copy All
    // has no key and is reached only from menus.
    m_undo = makeAction(text("Undo", "Edit menu item"), QKeySequence::keyBindings(QKeySequence::Undo));
    m_redo = makeAction(text("Redo", "Edit menu item"), QKeySequence::keyBindings(QKeySequence::Redo));
    m_cut = makeAction(text("Cut", "Edit menu item"), QKeySequence::keyBindings(QKeySequence::Cut));
    m_copy = makeAction(text("Copy", "Edit menu item"), QKeySequence::keyBindings(QKeySequence::Copy));
    m_paste = makeAction(text("Paste", "Edit menu item"), QKeySequence::keyBindings(QKeySequence::Paste));
    m_selectAll =
        makeAction(text("Select All", "Edit menu item"), QKeySequence::keyBindings(QKeySequence::SelectAll));
    m_copyResult = makeAction(text("Copy Result", "Edit menu item: the result of the caret's line"),
                              {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)});
    m_copyAll = makeAction(text("Copy All", "Edit menu item: the text with its results"), {});
    // "(" is typed with Shift on most layouts; both spellings reach the action.
    m_parentheses = makeAction(
        text("Parentheses", "Edit menu item: wraps the selection or line in ( )"),
        {QKeySequence(Qt::CTRL | Qt::Key_ParenLeft), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_9)});
    m_deleteAll = makeAction(text("Delete All", "Edit menu item: empties the text, undoably"),
                             {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Delete)});

    // Undo, Redo, Paste and Select All go straight to the text view. The other six call functions
    // held in View, with this object as the context, so those connections end when it is
    // destroyed.
    connect(m_undo, &QAction::triggered, textView, &TextView::undo);
    connect(m_redo, &QAction::triggered, textView, &TextView::redo);
    connect(m_cut, &QAction::triggered, this, m_view.cut);
    connect(m_copy, &QAction::triggered, this, m_view.copy);
    connect(m_paste, &QAction::triggered, textView, &TextView::paste);
    connect(m_selectAll, &QAction::triggered, textView, &TextView::selectAll);
    connect(m_copyResult, &QAction::triggered, this, m_view.copyResult);
    connect(m_copyAll, &QAction::triggered, this, m_view.copyAll);
    connect(m_parentheses, &QAction::triggered, this, m_view.surroundWithParentheses);
    connect(m_deleteAll, &QAction::triggered, this, m_view.deleteAll);

    // Any of these signals re-evaluates every action's enabled state at once, so the states never
    // depend on which signal came last.
    connect(textView, &TextView::undoAvailable, this, &CalculatorViewActions::updateActions);
    connect(textView, &TextView::redoAvailable, this, &CalculatorViewActions::updateActions);
    connect(textView, &TextView::copyAvailable, this, &CalculatorViewActions::updateActions);
    connect(textView, &TextView::cursorPositionChanged, this, &CalculatorViewActions::updateActions);
    connect(textView, &TextView::textChanged, this, &CalculatorViewActions::updateActions);
    // A clipboard change recomputes the cached pastability before the states are refreshed.
    connect(QGuiApplication::clipboard(), &QClipboard::dataChanged, this,
            &CalculatorViewActions::clipboardChanged);
    // Sets the first states so the actions are correct before any signal arrives.
    updateActions();
}

CalculatorViewActions::~CalculatorViewActions() = default;

// The new action is owned by this object. Its shortcut is shown next to its label in menus.
QAction *CalculatorViewActions::makeAction(const QString &label, const QList<QKeySequence> &shortcuts)
{
    auto *action = new QAction(label, this);
    action->setShortcuts(shortcuts);
    // Menus that pop up at the pointer leave keys out on some desktops; these menus are where the
    // keys are learnt.
    action->setShortcutVisibleInContextMenu(true);
    // Only while the keyboard is in this view: another field of the window keeps its own keys.
    action->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // Adding the action to the widget is what makes its shortcuts fire while the keyboard is in
    // that widget, even when no menu holds the action.
    m_view.widget.addAction(action);
    return action;
}

void CalculatorViewActions::clipboardChanged()
{
    // Caches whether the text view can paste now, and stores false once the widget is gone.
    m_clipboardPastable = m_widget && m_view.textView.canPaste();
    updateActions();
}

// Opening a menu trusts a cached true. An unset or false cache asks the clipboard again first, so
// Paste can turn on even if no dataChanged arrived after the last false.
void CalculatorViewActions::updateActionsForMenu()
{
    if (!m_clipboardPastable) {
        clipboardChanged();
        return;
    }
    updateActions();
}

// For example, a read-only view with a selection enables Copy but not Cut, and an empty editable
// view enables Undo, Redo, Paste and Parentheses at most.
void CalculatorViewActions::updateActions()
{
    if (!m_widget)
        return;
    const TextView *textView = &m_view.textView;
    const QTextDocument *document = textView->document();
    const bool editable = textView->takesEdits();
    const bool hasText = textView->textStorage()->length() > 0;
    const bool hasSelection = textView->textCursor().hasSelection();
    m_undo->setEnabled(editable && document->isUndoAvailable());
    m_redo->setEnabled(editable && document->isRedoAvailable());
    m_cut->setEnabled(editable && hasSelection);
    m_copy->setEnabled(hasSelection);
    // While the cache holds no value, Paste is enabled as if the clipboard could be pasted.
    m_paste->setEnabled(editable && m_clipboardPastable.value_or(true));
    m_selectAll->setEnabled(hasText);
    // Also on a line without a result, where it says that nothing was copied and why.
    m_copyResult->setEnabled(hasText);
    m_copyAll->setEnabled(hasText);
    m_parentheses->setEnabled(editable);
    m_deleteAll->setEnabled(editable && hasText);
}

// Puts the twelve actions into `menu` in three groups. Each time the menu opens, the states are
// refreshed through updateActionsForMenu.
void CalculatorViewActions::addTo(QMenu *menu) const
{
    menu->addAction(m_undo);
    menu->addAction(m_redo);
    menu->addSeparator();
    menu->addAction(m_cut);
    menu->addAction(m_copy);
    menu->addAction(m_paste);
    menu->addAction(m_selectAll);
    menu->addSeparator();
    menu->addAction(m_copyResult);
    menu->addAction(m_copyAll);
    menu->addAction(m_parentheses);
    menu->addSeparator();
    menu->addAction(m_deleteAll);
    connect(menu, &QMenu::aboutToShow, this, &CalculatorViewActions::updateActionsForMenu);
}

QPalette CalculatorViewActions::menuPalette() const
{
    // Starts from the widget's palette, or from a default one when the widget is gone. Without a
    // theme it is returned as is.
    QPalette palette = m_widget ? m_widget->palette() : QPalette();
    if (!m_widget || !m_view.theme)
        return palette;
    const CalculatorTheme &theme = *m_view.theme;
    const QColor background = m_view.colorBehindText();
    QColor disabled = theme.textColor;
    // Disabled items get the theme's text colour at 40% opacity. For instance, opaque black
    // becomes black with alpha 0.4, about 102 of 255.
    disabled.setAlphaF(0.4f);
    // All three groups get the same colours except the foreground, so an inactive window's menu
    // looks like an active one.
    for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
        const QColor &foreground = group == QPalette::Disabled ? disabled : theme.textColor;
        palette.setColor(group, QPalette::Window, background);
        palette.setColor(group, QPalette::Base, background);
        palette.setColor(group, QPalette::Button, background);
        palette.setColor(group, QPalette::WindowText, foreground);
        palette.setColor(group, QPalette::Text, foreground);
        palette.setColor(group, QPalette::ButtonText, foreground);
        palette.setColor(group, QPalette::Highlight, theme.selectionBackgroundColor);
        palette.setColor(group, QPalette::HighlightedText, theme.textColor);
        // Separator lines in the menu are drawn from these three roles, so all of them take the
        // theme's separator colour.
        palette.setColor(group, QPalette::Light, theme.separatorColor);
        palette.setColor(group, QPalette::Mid, theme.separatorColor);
        palette.setColor(group, QPalette::Dark, theme.separatorColor);
    }
    return palette;
}

// The caller owns the returned menu through `parent`. Compared with addTo, Select All sits in its
// own group and Delete All is left out.
QMenu *CalculatorViewActions::createContextMenu(QWidget *parent) const
{
    auto *menu = new QMenu(parent);
    menu->setObjectName(QStringLiteral("calculatorContextMenu"));
    menu->setPalette(menuPalette());
    menu->addAction(m_undo);
    menu->addAction(m_redo);
    menu->addSeparator();
    menu->addAction(m_cut);
    menu->addAction(m_copy);
    menu->addAction(m_paste);
    menu->addSeparator();
    menu->addAction(m_selectAll);
    menu->addSeparator();
    menu->addAction(m_copyResult);
    menu->addAction(m_copyAll);
    menu->addAction(m_parentheses);
    // This menu is not connected to aboutToShow, so the states are refreshed once here. const_cast
    // is needed because the refresh may update the clipboard cache.
    const_cast<CalculatorViewActions *>(this)->updateActionsForMenu();
    return menu;
}

void CalculatorViewActions::popUpContextMenu(QPoint globalPosition, QMenu *windowMenu) const
{
    QMenu *menu = createContextMenu(&m_view.widget);
    // The menu deletes itself after it closes, so each pop-up builds a fresh one.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (windowMenu) {
        menu->addSeparator();
        // `windowMenu` becomes a submenu. QMenu::addMenu does not take ownership, so it outlives
        // this menu.
        menu->addMenu(windowMenu);
    }
    // popup returns at once, without waiting for a choice.
    menu->popup(globalPosition);
}

} // namespace zaltview
