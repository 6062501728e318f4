/*
 * Joins the search row and the document list into one view and serves as delegate of both. Row
 * data, selection, deletion and filter changes are forwarded to this view's own delegate, which
 * holds the items; this view keeps no rows of its own. After each reload, insert or removal,
 * switchEmptyMode decides whether the list or a centred message fills the body. Key presses in the
 * search field are intercepted by an event filter, so arrows, paging, Return and Escape drive the
 * list even while the user types.
 */
#include "ZaltView/FilterableListView.h"

#include "Controls/TextFieldWithCustomizableCaret.h"
#include "List/FilterView.h"
#include "List/ListLook.h"
#include "ZaltView/FilterableListViewDelegate.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace zaltview {

FilterableListView::FilterableListView(QWidget *parent) : QWidget(parent)
{
    initialize();
}

FilterableListView::~FilterableListView()
{
    // The list and the search row are children destroyed after this object: make sure they no longer
    // report to it.
    m_listView->setDelegate(nullptr);
    m_filterView->setDelegate(nullptr);
}

void FilterableListView::initialize()
{
    // paintEvent fills the whole rect, so no system background is needed.
    setAttribute(Qt::WA_NoSystemBackground);
    m_filterView = new FilterView(this);
    m_listView = new ZaltListView(this);
    m_emptyDataLabel = new QLabel(this);
    m_emptyDataLabel->setWordWrap(true);
    m_emptyDataLabel->setAlignment(Qt::AlignCenter);
    m_emptyDataLabel->setContentsMargins(16, 0, 16, 16);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 6, 0, 2);
    layout->setSpacing(6);
    layout->addWidget(m_filterView);
    // The message stands where the list stands.
    auto *body = new QGridLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_listView, 0, 0);
    // switchEmptyMode keeps only one of the two visible, so they never overlap on screen.
    body->addWidget(m_emptyDataLabel, 0, 0);
    layout->addLayout(body, 1);

    m_listView->setDelegate(this);
    m_filterView->setDelegate(this);
    m_filterView->textField()->installEventFilter(this);
    setTheme(m_theme);
    setUpEmptyLabelStyle();
    switchEmptyMode();
}

void FilterableListView::setTheme(ZaltListWindow::Theme theme)
{
    m_theme = theme;
    m_filterView->setTheme(theme);
    m_filterView->updateTheme();
    m_listView->setTheme(theme);
    setUpEmptyLabelStyle();
    update();
}

std::optional<QString> FilterableListView::selectedID() const
{
    return m_listView->selectedID();
}

void FilterableListView::setSelectedID(std::optional<QString> id)
{
    m_listView->setSelectedID(std::move(id));
}

QString FilterableListView::filterText() const
{
    return m_filterView->textField()->text();
}

void FilterableListView::setFilterText(const QString &text)
{
    // setText emits no textEdited, so the delegate is not told of this change; only the clear
    // button is brought in line.
    m_filterView->textField()->setText(text);
    m_filterView->updateClearButton();
}

void FilterableListView::reloadData()
{
    m_listView->reloadData();
    switchEmptyMode();
}

void FilterableListView::removeItemAt(int index)
{
    m_listView->removeItemAt(index);
    switchEmptyMode();
}

void FilterableListView::insertItemAt(int index, bool animated)
{
    m_listView->insertItemAt(index, animated);
    switchEmptyMode();
}

// An update or a move keeps the row count, so unlike insert and remove it leaves empty mode as it
// is.
void FilterableListView::updateItemAt(int index)
{
    m_listView->updateItemAt(index);
}

void FilterableListView::moveItem(int from, int to)
{
    m_listView->moveItem(from, to);
}

// Row data comes from the delegate. With no delegate the list has zero rows, and itemAt gives a
// default item.
int FilterableListView::itemsCount()
{
    return m_delegate ? m_delegate->filterableListItemsCount() : 0;
}

ZaltListView::Item FilterableListView::itemAt(int index)
{
    return m_delegate ? m_delegate->filterableListItem(index) : ZaltListView::Item{};
}

void FilterableListView::zaltListViewItemDeleted(ZaltListView &, int index)
{
    if (m_delegate)
        m_delegate->filterableListDeleteItem(*this, index);
}

void FilterableListView::zaltListViewItemSelected(ZaltListView &, int index)
{
    if (m_delegate)
        m_delegate->filterableListSelectItem(*this, index);
}

void FilterableListView::filterViewTextChanged(FilterView &, const QString &text)
{
    if (!m_delegate)
        return;
    m_delegate->filterableListFilterChanged(*this, text);
    // A search chooses its best match, the first row, for Return; without one the document shown
    // stays the chosen row.
    if (!text.isEmpty())
        m_listView->moveKeyboardRowTo(0);
}

void FilterableListView::switchEmptyMode()
{
    // Empty mode needs both no rows and no filter text. A filter "xyz" that matches nothing keeps
    // the list shown and the field enabled, so the user can erase it. With no documents and no
    // filter, the message shows and the field is disabled.
    const bool hasRows = m_delegate && m_delegate->filterableListItemsCount() != 0;
    m_emptyMode = !hasRows && filterText().isEmpty();
    m_emptyDataLabel->setVisible(m_emptyMode);
    m_listView->setVisible(!m_emptyMode);
    m_filterView->textField()->setEnabled(!m_emptyMode);
}

void FilterableListView::setUpEmptyLabelStyle()
{
    QPalette colors = m_emptyDataLabel->palette();
    // A grey that reads at 4.5:1 on the list.
    colors.setColor(QPalette::WindowText,
                    listlook::hexColor(m_theme == ZaltListWindow::Theme::dark ? u"828282" : u"767676"));
    m_emptyDataLabel->setPalette(colors);
    m_emptyDataLabel->setFont(listlook::font(13));
    m_emptyDataLabel->setText(listlook::emptyListMessage());
}

bool FilterableListView::handleNavigationKey(QKeyEvent *event)
{
    // Any modifier except the keypad flag leaves the key to others: Shift+Down returns false,
    // while Down on the keypad still moves the row.
    if ((event->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return false;
    const bool fieldHasFocus = m_filterView->textField()->hasFocus();
    // The keys that move the chosen row lead into the list, where the ring shows and Space picks as
    // Return does.
    const auto moveBy = [this](int delta) {
        // The row moves even in empty mode. Focus goes to the list only when it shows rows, which
        // takes the focus out of the search field.
        m_listView->moveKeyboardRow(delta);
        if (!m_emptyMode && m_listView->rowCount() > 0 && !m_listView->hasFocus())
            m_listView->setFocus(Qt::OtherFocusReason);
        return true;
    };
    switch (event->key()) {
    case Qt::Key_Up:
        return moveBy(-1);
    case Qt::Key_Down:
        return moveBy(1);
    case Qt::Key_PageUp:
        // Page keys move by the list's visible row count; with 10 rows per page, PageUp is a delta
        // of -10.
        return moveBy(-m_listView->rowsPerPage());
    case Qt::Key_PageDown:
        return moveBy(m_listView->rowsPerPage());
    case Qt::Key_Home:
        // Inside the field, Home and End are left to move the caret.
        if (fieldHasFocus)
            return false;
        m_listView->moveKeyboardRowTo(0);
        return true;
    case Qt::Key_End:
        if (fieldHasFocus)
            return false;
        m_listView->moveKeyboardRowTo(m_listView->rowCount() - 1);
        return true;
    case Qt::Key_Space:
        // A press, as on a button, wherever the focus stands but in the search field, which types it.
        if (fieldHasFocus)
            return false;
        [[fallthrough]];
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // In empty mode Return is still consumed but picks nothing.
        if (!m_emptyMode)
            m_listView->selectKeyboardRow();
        return true;
    case Qt::Key_Escape:
        // With nothing to clear, Escape returns false and stays unconsumed. Otherwise clearSearch
        // empties the field and reports an empty filter.
        if (filterText().isEmpty())
            return false;
        m_filterView->clearSearch();
        return true;
    case Qt::Key_Delete:
        // In the search field it deletes what is typed.
        if (fieldHasFocus)
            return false;
        if (!m_emptyMode)
            m_listView->deleteHighlightedRow();
        return true;
    default:
        return false;
    }
}

bool FilterableListView::eventFilter(QObject *watched, QEvent *event)
{
    // The search field's own keys stay its own; the list's keys reach the list before the field.
    if (watched == m_filterView->textField() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // Home and End always stay with the field for the caret. Any other key that
        // handleNavigationKey takes is consumed so the field never sees it, and the rest reach the
        // field as typing.
        if (key->key() != Qt::Key_Home && key->key() != Qt::Key_End && handleNavigationKey(key))
            return true;
    }
    return QWidget::eventFilter(watched, event);
}

void FilterableListView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    // An opaque fill under the children, needed because the system background is off.
    painter.fillRect(rect(),
                     m_theme == ZaltListWindow::Theme::dark ? listDarkBackgroundColor() : QColor(Qt::white));
}

} // namespace zaltview
