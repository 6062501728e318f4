/*
 * Shows a scrollable list of rows for the delegate's items, but makes row widgets only for the
 * indices in view and hides the rest for reuse. `m_rows` maps item index to visible row. Insert,
 * remove and move renumber that map, and fall back to `resynchronise` when the delegate's count
 * disagrees. The chosen id (the keyboard row's, else the selected one) is cached in `m_chosen`,
 * and every change goes through `selectedIDDidSet`, which clears the cache and reapplies selection
 * to each visible row. The scroll bar's value drives `layoutRows`, and keyboard calls move
 * `m_keyboardID` and scroll its row into view.
 */
#include "ZaltView/ZaltListView.h"

#include "Controls/ClickableTextField.h"
#include "List/ListLook.h"
#include "List/ZaltListCellView.h"
#include "ZaltView/ViewUtilities.h"
#include "ZaltView/ZaltListViewDelegate.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPropertyAnimation>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QWheelEvent>

namespace zaltview {

namespace {

// The distance between the tops of consecutive rows, so row i's top is at i * rowStep in content
// coordinates.
constexpr int rowStep = listRowHeight + listRowSpacing;
constexpr int scrollBarWidth = 7;
constexpr int slideDuration = 150;
constexpr qreal focusRingRadius = 4;

// Deleting the row's running slides stops them, so a row that is relaid or recycled mid-slide is
// not moved afterwards by a stale animation.
void stopSliding(ZaltListCellView &row)
{
    const auto animations = row.findChildren<QPropertyAnimation *>(QString(), Qt::FindDirectChildrenOnly);
    qDeleteAll(animations);
}

} // namespace

QColor listDarkBackgroundColor()
{
    // Built once, on the first call; the list window's frame uses it too for its dark background.
    static const QColor color = listlook::hexColor(u"18191C");
    return color;
}

ZaltListView::ZaltListView(QWidget *parent) : QWidget(parent)
{
    initialize();
}

ZaltListView::~ZaltListView() = default;

void ZaltListView::initialize()
{
    // By Tab from the search field, so that the keys that act on rows (Delete among them) reach
    // them while a search is typed.
    setFocusPolicy(Qt::TabFocus);
    // The rows live in a plain transparent view that clips them; the scroll bar floats over its right
    // edge, so rows keep their width whether or not it is shown.
    m_contentView = new QWidget(this);
    m_contentView->setAttribute(Qt::WA_NoSystemBackground);
    m_scrollBar = new QScrollBar(Qt::Vertical, this);
    // Clicking the bar does not take the keyboard from this view or the search field.
    m_scrollBar->setFocusPolicy(Qt::NoFocus);
    m_scrollBar->hide();
    // The content view was created first, so without raising the bar it would sit beneath the
    // rows.
    m_scrollBar->raise();
    connect(m_scrollBar, &QScrollBar::valueChanged, this, &ZaltListView::onScrolled);
    // Gives the knob the colour for the initial theme.
    applyKnobStyle();
}

void ZaltListView::setSelectedID(std::optional<QString> id)
{
    // A selection set from outside drops the keyboard row, so the highlight follows the given id.
    m_selectedID = std::move(id);
    m_keyboardID.reset();
    selectedIDDidSet();
}

void ZaltListView::selectedIDDidSet()
{
    // The cache must be cleared first: `applySelection` calls `chosen()`, which recomputes it
    // against the current rows. Rows made later get their state in `configure`.
    m_chosen.reset();
    for (const auto &[index, row] : m_rows)
        applySelection(*row, index);
}

void ZaltListView::setTheme(ZaltListWindow::Theme theme)
{
    m_theme = theme;
    applyKnobStyle();
    for (const auto &[index, row] : m_rows) {
        // `setTheme` only stores the theme, so `updateTheme` must follow for the row to repaint.
        row->setTheme(theme);
        row->updateTheme();
    }
}

ZaltListView::ScrollerKnobStyle ZaltListView::scrollerKnobStyle() const
{
    // The knob contrasts with the background: a light theme gets a dark knob.
    return m_theme == ZaltListWindow::Theme::light ? ScrollerKnobStyle::dark : ScrollerKnobStyle::light;
}

void ZaltListView::applyKnobStyle()
{
    const QString knob = scrollerKnobStyle() == ScrollerKnobStyle::dark
                             ? QStringLiteral("rgba(0, 0, 0, 110)")
                             : QStringLiteral("rgba(255, 255, 255, 90)");
    // The arrow buttons get zero height and the page areas no background, so only the rounded
    // handle shows over the rows.
    m_scrollBar->setStyleSheet(
        QStringLiteral(
            "QScrollBar:vertical { background: transparent; width: %1px; margin: 2px 1px 2px 0px; }"
            "QScrollBar::handle:vertical { background: %2; border-radius: 3px; min-height: 24px; }"
            "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical"
            " { height: 0px; border: none; background: none; }"
            "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }")
            .arg(scrollBarWidth)
            .arg(knob));
}

void ZaltListView::reloadData()
{
    m_keyboardID.reset();
    m_chosen.reset();
    // A negative count from the delegate is read as an empty list.
    m_rowCount = m_delegate ? std::max(0, m_delegate->itemsCount()) : 0;
    // Every row is recycled, so each row in view is configured again from the delegate.
    recycleAllRows();
    updateScrollRange();
    if (m_rowCount > 0) {
        // Freshly made rows have no hover look to drop, so the scroll needs no reset.
        const QSignalBlocker blocker(m_scrollBar);
        // With no rows, the range set just before is 0 to 0, which already holds the value at 0.
        m_scrollBar->setValue(0);
    }
    layoutRows(false);
}

void ZaltListView::insertItemAt(int index, bool animated)
{
    const int oldCount = m_rowCount;
    // `index` may equal the old count, which appends.
    if (index < 0 || index > oldCount) {
        resynchronise();
        return;
    }
    std::map<int, ZaltListCellView *> shifted;
    // Rows at or after the insertion point move down one. For example, visible rows 3, 4 and 5
    // become 3, 5 and 6 for an insert at 4, and `layoutRows` makes the missing row 4.
    for (const auto &[rowIndex, row] : m_rows)
        shifted.emplace(rowIndex >= index ? rowIndex + 1 : rowIndex, row);
    m_rows.swap(shifted);
    m_rowCount = m_delegate ? std::max(0, m_delegate->itemsCount()) : 0;
    // The delegate must already hold the new item. Any other count means the change did not match,
    // so everything is rebuilt.
    if (m_rowCount != oldCount + 1) {
        resynchronise();
        return;
    }
    updateScrollRange();
    layoutRows(animated);
    // A new first row may be the one chosen now.
    selectedIDDidSet();
}

void ZaltListView::removeItemAt(int index)
{
    const int oldCount = m_rowCount;
    if (index < 0 || index >= oldCount) {
        resynchronise();
        return;
    }
    if (const auto found = m_rows.find(index); found != m_rows.end()) {
        // The removed item's row is recycled before renumbering, so it cannot collide with the row
        // that moves into its index.
        recycle(found->second);
        m_rows.erase(found);
    }
    std::map<int, ZaltListCellView *> shifted;
    for (const auto &[rowIndex, row] : m_rows)
        shifted.emplace(rowIndex > index ? rowIndex - 1 : rowIndex, row);
    m_rows.swap(shifted);
    m_rowCount = m_delegate ? std::max(0, m_delegate->itemsCount()) : 0;
    if (m_rowCount != oldCount - 1) {
        resynchronise();
        return;
    }
    updateScrollRange();
    layoutRows(true);
    // The chosen row may have gone.
    selectedIDDidSet();
}

void ZaltListView::moveItem(int from, int to)
{
    if (from < 0 || from >= m_rowCount || to < 0 || to >= m_rowCount) {
        resynchronise();
        return;
    }
    // For example, moving 2 to 5 puts row 2 at 5 and rows 3 to 5 at 2 to 4. Moving 5 to 2 puts row
    // 5 at 2 and rows 2 to 4 at 3 to 5. Rows renumbered out of view are recycled by `layoutRows`.
    std::map<int, ZaltListCellView *> moved;
    for (const auto &[rowIndex, row] : m_rows) {
        int newIndex = rowIndex;
        if (rowIndex == from)
            newIndex = to;
        else if (from < to && rowIndex > from && rowIndex <= to)
            newIndex = rowIndex - 1;
        else if (to < from && rowIndex >= to && rowIndex < from)
            newIndex = rowIndex + 1;
        moved.emplace(newIndex, row);
    }
    m_rows.swap(moved);
    layoutRows(true);
    selectedIDDidSet();
}

void ZaltListView::updateItemAt(int index)
{
    // Only a visible row is refreshed; an off-screen item is read from the delegate when its row
    // is made.
    ZaltListCellView *row = rowAt(index);
    if (!row || !m_delegate)
        return;
    const Item item = m_delegate->itemAt(index);
    row->setItemID(item.id);
    row->label()->setText(item.title);
    // `m_chosen` is set once computed, and its inner value is set when an id was found.
    // Reselection is skipped only when that cached id equals the row's new id.
    if (m_chosen && *m_chosen && **m_chosen == item.id)
        return;
    // Another id in the row: the chosen row may be another one now.
    selectedIDDidSet();
}

ZaltListCellView *ZaltListView::rowAt(int index) const
{
    const auto found = m_rows.find(index);
    // Null for any index not in view.
    return found == m_rows.end() ? nullptr : found->second;
}

void ZaltListView::resynchronise()
{
    m_chosen.reset();
    m_rowCount = m_delegate ? std::max(0, m_delegate->itemsCount()) : 0;
    recycleAllRows();
    updateScrollRange();
    layoutRows(false);
}

void ZaltListView::resetAllVisibleRows(ZaltListCellView *except)
{
    for (const auto &[index, row] : m_rows) {
        if (row == except)
            continue;
        row->reset();
        // The highlighted row keeps its title colour: after a scroll (also one made by the keyboard) the
        // user must still see which row is selected.
        if (row->selected())
            row->label()->setAlwaysActive(true);
    }
}

void ZaltListView::scrollToRow(int index)
{
    if (index < 0 || index >= m_rowCount)
        return;
    // Minimal scroll: a row above the view is brought to the top edge, and a row below it to the
    // bottom edge. A row already fully shown leaves the value alone. A new value relays the rows
    // through `onScrolled`.
    const int top = index * rowStep;
    const int bottom = top + listRowHeight;
    const int visibleHeight = m_contentView->height();
    if (top < m_scrollBar->value())
        m_scrollBar->setValue(top);
    else if (bottom > m_scrollBar->value() + visibleHeight)
        m_scrollBar->setValue(bottom - visibleHeight);
}

int ZaltListView::rowsPerPage() const
{
    // At least 1, so a page move always moves.
    return std::max(1, m_contentView->height() / rowStep);
}

void ZaltListView::moveKeyboardRow(int delta)
{
    if (m_rowCount == 0 || !m_delegate)
        return;
    // Starts from the highlighted row (or row 0). For example, at row 3 a delta of -1 goes to 2,
    // and the target is clamped by `moveKeyboardRowTo`.
    moveKeyboardRowTo(keyboardRowIndex().value_or(0) + delta);
}

void ZaltListView::moveKeyboardRowTo(int index)
{
    if (m_rowCount == 0 || !m_delegate)
        return;
    // For example, with 10 rows an index of 12 becomes 9 and -1 becomes 0.
    index = std::clamp(index, 0, m_rowCount - 1);
    const ZaltListCellView *row = rowAt(index);
    // The id comes from the visible row when there is one, else from the delegate.
    m_keyboardID = row ? row->itemID().value_or(QString()) : m_delegate->itemAt(index).id;
    selectedIDDidSet();
    scrollToRow(index);
}

void ZaltListView::clearKeyboardRow()
{
    // With no keyboard row nothing changes, so the selection is not recomputed.
    if (!m_keyboardID)
        return;
    m_keyboardID.reset();
    selectedIDDidSet();
}

// Returns the chosen id's index, else 0, which is the same first-row fallback `applySelection`
// uses for the highlight. It is not const because `chosen()` fills the cache.
std::optional<int> ZaltListView::keyboardRowIndex()
{
    if (m_rowCount == 0 || !m_delegate)
        return std::nullopt;
    if (const std::optional<QString> &id = chosen()) {
        if (const auto index = indexOfID(*id))
            return index;
    }
    return 0;
}

bool ZaltListView::selectKeyboardRow()
{
    const auto index = keyboardRowIndex();
    if (!index || !m_delegate)
        return false;
    // Reports the highlighted row to the delegate as picked.
    m_delegate->zaltListViewItemSelected(*this, *index);
    return true;
}

bool ZaltListView::deleteHighlightedRow()
{
    const std::optional<int> index = keyboardRowIndex();
    // Index and id are read before the call, since the delegate may remove the item during it.
    const std::optional<QString> id = chosenID();
    if (!index || !id)
        return false;
    m_delegate->zaltListViewItemDeleted(*this, *index);
    // Refused, the row stays highlighted; gone, the keys go on from where it stood.
    if (m_rowCount > 0 && !indexOfID(*id))
        moveKeyboardRowTo(std::min(*index, m_rowCount - 1));
    return true;
}

const std::optional<QString> &ZaltListView::chosen()
{
    // A candidate counts only if `indexOfID` finds it, which may ask the delegate for every item.
    // When neither candidate is found, the cache holds an empty value, so the search is not
    // repeated until the next reset. The returned reference lives in `m_chosen`.
    if (!m_chosen) {
        // The keyboard's row, else the selected one, where the rows hold it.
        m_chosen.emplace();
        for (const std::optional<QString> &candidate : {m_keyboardID, m_selectedID}) {
            if (candidate && m_delegate && indexOfID(*candidate)) {
                m_chosen = candidate;
                break;
            }
        }
    }
    return *m_chosen;
}

std::optional<QString> ZaltListView::chosenID()
{
    if (m_rowCount == 0 || !m_delegate)
        return std::nullopt;
    if (const std::optional<QString> &id = chosen())
        return id;
    // With no chosen id, the first item's id is used, matching the first-row highlight.
    const ZaltListCellView *first = rowAt(0);
    return first ? first->itemID().value_or(QString()) : m_delegate->itemAt(0).id;
}

std::optional<int> ZaltListView::indexOfID(const QString &id)
{
    // Visible rows are checked first because that costs no delegate calls.
    for (const auto &[index, row] : m_rows) {
        if (row->itemID() == id)
            return index;
    }
    if (!m_delegate)
        return std::nullopt;
    // Off screen: ask the delegate row by row (only keyboard browsing gets here).
    for (int index = 0; index < m_rowCount; ++index) {
        if (m_delegate->itemAt(index).id == id)
            return index;
    }
    return std::nullopt;
}

std::optional<int> ZaltListView::indexOfRow(const ZaltListCellView &row) const
{
    // Compares by identity, so a recycled row gives nullopt.
    for (const auto &[index, visible] : m_rows) {
        if (visible == &row)
            return index;
    }
    return std::nullopt;
}

void ZaltListView::zaltListCellViewClicked(ZaltListCellView &cell, const QString &)
{
    // The row's current index is looked up at click time, because renumbering may have changed it
    // since the row was made.
    const auto index = indexOfRow(cell);
    if (index && m_delegate)
        m_delegate->zaltListViewItemSelected(*this, *index);
}

void ZaltListView::zaltListCellViewDeleteClicked(ZaltListCellView &cell, const QString &)
{
    const auto index = indexOfRow(cell);
    // The delegate decides; the list itself changes only through the update calls.
    if (index && m_delegate)
        m_delegate->zaltListViewItemDeleted(*this, *index);
}

void ZaltListView::zaltListCellViewMouseEntered(ZaltListCellView &)
{
}

void ZaltListView::onScrolled()
{
    // The rows under the pointer changed, so every hover look is dropped, while selected rows keep
    // their title colour.
    layoutRows(false);
    resetAllVisibleRows(nullptr);
}

QRect ZaltListView::rowGeometry(int index) const
{
    // The row is inset one pixel on each side and placed in content-view coordinates. For example,
    // row 2 scrolled by one rowStep has y = rowStep. The width stays at 0 or more for a tiny view.
    return QRect(1, index * rowStep - m_scrollBar->value(), std::max(0, m_contentView->width() - 2),
                 listRowHeight);
}

void ZaltListView::updateScrollRange()
{
    // No spacing follows the last row. For example, 3 rows take 3 * rowStep - listRowSpacing.
    const int contentHeight = m_rowCount > 0 ? m_rowCount * rowStep - listRowSpacing : 0;
    const int visibleHeight = m_contentView->height();
    // This is 0 when everything fits, which also hides the bar.
    const int maximum = std::max(0, contentHeight - visibleHeight);
    m_scrollBar->setPageStep(std::max(1, visibleHeight));
    // One wheel or arrow step scrolls one row.
    m_scrollBar->setSingleStep(rowStep);
    m_scrollBar->setRange(0, maximum);
    m_scrollBar->setVisible(maximum > 0);
}

void ZaltListView::layoutRows(bool animated)
{
    int first = 0;
    int last = -1;
    const int visibleHeight = m_contentView->height();
    if (m_delegate && m_rowCount > 0 && visibleHeight > 0) {
        const int scroll = m_scrollBar->value();
        // For example, if rowStep were 30, a scroll of 45 and a height of 100 would give first 1
        // and last (45 + 99) / 30 = 4. With no delegate, rows or height, last stays -1 and every
        // row is recycled.
        first = scroll / rowStep;
        last = std::min(m_rowCount - 1, (scroll + visibleHeight - 1) / rowStep);
    }
    for (auto it = m_rows.begin(); it != m_rows.end();) {
        if (it->first < first || it->first > last) {
            recycle(it->second);
            it = m_rows.erase(it);
        } else {
            ++it;
        }
    }
    // Makes rows for indices newly in view, reusing recycled ones.
    for (int index = first; index <= last; ++index) {
        if (!m_rows.contains(index))
            m_rows.emplace(index, makeRow(index));
    }
    for (const auto &[index, row] : m_rows) {
        const QRect target = rowGeometry(index);
        stopSliding(*row);
        // Slides only when the size is unchanged and the position differs. A resized or unmoved
        // row is set directly. Each slide is owned by its row and deleted on finishing, or by
        // `stopSliding` at the next layout.
        if (animated && row->geometry().size() == target.size() && row->pos() != target.topLeft()) {
            auto *slide = new QPropertyAnimation(row, "pos", row);
            slide->setDuration(slideDuration);
            slide->setEasingCurve(QEasingCurve::OutCubic);
            slide->setEndValue(target.topLeft());
            connect(slide, &QPropertyAnimation::finished, slide, &QObject::deleteLater);
            slide->start();
        } else {
            row->setGeometry(target);
        }
    }
}

void ZaltListView::recycleAllRows()
{
    for (const auto &[index, row] : m_rows)
        recycle(row);
    m_rows.clear();
}

void ZaltListView::recycle(ZaltListCellView *row)
{
    stopSliding(*row);
    // Hidden rather than deleted: the pool grows only to the most rows shown at once.
    row->hide();
    m_recycledRows.append(row);
}

ZaltListCellView *ZaltListView::makeRow(int index)
{
    // A reused row is configured afresh, which drops its stale hover look and id.
    ZaltListCellView *row =
        m_recycledRows.isEmpty() ? new ZaltListCellView(m_contentView) : m_recycledRows.takeLast();
    configure(*row, index);
    row->setGeometry(rowGeometry(index));
    row->show();
    return row;
}

void ZaltListView::configure(ZaltListCellView &row, int index)
{
    // Needs a delegate, which `layoutRows` ensures before making rows.
    const Item item = m_delegate->itemAt(index);
    row.setDelegate(this);
    // `reset` clears the title's `alwaysActive`, so it must come before `applySelection` sets it
    // again.
    row.reset();
    row.setTheme(m_theme);
    row.updateTheme();
    row.setItemID(item.id);
    row.label()->setText(item.title);
    applySelection(row, index);
}

void ZaltListView::applySelection(ZaltListCellView &row, int index)
{
    const std::optional<QString> &id = chosen();
    // With a chosen id, only the row holding it is selected; with none, row 0 is.
    const bool selected = id ? row.itemID() && *row.itemID() == *id : index == 0;
    row.setSelected(selected);
    row.label()->setAlwaysActive(selected);
}

void ZaltListView::resizeEvent(QResizeEvent *)
{
    m_contentView->setGeometry(rect());
    // The bar overlays the content view's right edge, so rows keep their width.
    m_scrollBar->setGeometry(width() - scrollBarWidth, 0, scrollBarWidth, height());
    // The visible height changed, so the range and the rows in view must be recomputed.
    updateScrollRange();
    layoutRows(false);
}

void ZaltListView::paintEvent(QPaintEvent *)
{
    if (!hasFocus())
        return;
    // Around the rows, in the colour of a highlighted title; the rows draw no background over it.
    QPainter painter(this);
    drawFocusRing(painter, rect(), listlook::highlightedTitleColor(m_theme == ZaltListWindow::Theme::dark),
                  focusRingRadius);
}

void ZaltListView::focusInEvent(QFocusEvent *event)
{
    QWidget::focusInEvent(event);
    // Repaints so the focus ring appears.
    update();
}

void ZaltListView::focusOutEvent(QFocusEvent *event)
{
    QWidget::focusOutEvent(event);
    // Repaints so the focus ring goes.
    update();
}

void ZaltListView::wheelEvent(QWheelEvent *event)
{
    // The event is forwarded only when there is something to scroll, and it is always accepted so
    // it does not reach the parent.
    if (m_scrollBar->maximum() > 0)
        QCoreApplication::sendEvent(m_scrollBar, event);
    event->accept();
}

} // namespace zaltview
