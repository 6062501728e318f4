#pragma once

#include "ZaltView/ZaltListCellViewDelegate.h"
#include "ZaltView/ZaltListWindow.h"

#include <QColor>
#include <QList>
#include <QString>
#include <QWidget>

#include <map>
#include <optional>

class QScrollBar;

namespace zaltview {

class ZaltListCellView;
class ZaltListViewDelegate;

// The height of every row of the document list, in logical pixels.
inline constexpr int listRowHeight = 33;
// Between two rows.
inline constexpr int listRowSpacing = 1;
// The background of the list area and of the window frame in the dark theme ("18191C").
QColor listDarkBackgroundColor();

// The scrolling list of the document list window: one row per document, each showing the
// document's title and, while the pointer is over the row, a delete button.
//
// The list keeps no copy of the documents. It asks its delegate for the row count when it is told
// that the rows changed (`reloadData`, `insertItemAt`, `removeItemAt`) and for one row at a time, by
// index, when a row comes into view or is updated; rows out of view are recycled. A click on a title
// or a delete button is only a request to the delegate (select or delete the row at an index); the
// owner follows up by reloading, removing or setting `selectedID`.
//
// Selection is an identifier, not an index, so it follows its document through reloads, insertions,
// removals, moves and filtering. Keyboard browsing (driven by the window) moves a highlight of its
// own, also kept by identifier, over the rows; setting `selectedID` or reloading all rows ends it.
// Of these the list shows one row as chosen (its title highlighted), and it is the row Return picks:
// the keyboard's row, else the selected one, where the rows hold it, else the first row; with rows
// there is always one. The list takes the focus by Tab or Down (from the search field), and shows it
// with a ring around the rows; the keys it does not use go on to the window.
//
// The delegate is not owned: it must outlive the list or be cleared (nullptr). Main thread only.
class ZaltListView : public QWidget, private ZaltListCellViewDelegate {
    Q_OBJECT

public:
    // One row: the document's identifier and the text shown.
    struct Item {
        QString id;
        QString title;
        friend bool operator==(const Item &, const Item &) = default;
    };

    // The look of the scroll bar's knob: dark on a light list, light on a dark one.
    enum class ScrollerKnobStyle { dark, light };

    explicit ZaltListView(QWidget *parent = nullptr);
    ~ZaltListView() override;

    ZaltListViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZaltListViewDelegate *delegate) { m_delegate = delegate; }

    // The id of the highlighted row; none highlights nothing. Every set re-marks the visible rows.
    std::optional<QString> selectedID() const { return m_selectedID; }
    void setSelectedID(std::optional<QString> id);

    // Every set recolours the visible rows at once and flips the scroll bar's knob.
    ZaltListWindow::Theme theme() const { return m_theme; }
    void setTheme(ZaltListWindow::Theme theme);
    ScrollerKnobStyle scrollerKnobStyle() const;

    // The delegate's rows changed wholesale: every row is made again and the first row is scrolled
    // to the top.
    void reloadData();
    // Single-row changes of the delegate's rows, in the delegate's indexes. Insertions and moves may
    // slide the rows below into place; removals and moves always do. An index outside the rows the
    // list was last told of makes the list read the count again and remake its visible rows.
    void insertItemAt(int index, bool animated);
    void removeItemAt(int index);
    void moveItem(int from, int to);
    // The row at `index` has a new id or title; a row out of view is left alone (it is read when it
    // comes into view). Its highlight is left as it is.
    void updateItemAt(int index);

    // The row count the delegate gave at the last change the list was told of.
    int rowCount() const { return m_rowCount; }
    // The rows in view, by index.
    const std::map<int, ZaltListCellView *> &visibleRows() const { return m_rows; }
    // The row shown for `index`, or nullptr when that row is not in view.
    ZaltListCellView *rowAt(int index) const;
    QScrollBar *verticalScrollBar() const { return m_scrollBar; }
    // Scrolls just enough to bring the row at `index` fully into view.
    void scrollToRow(int index);

    // Drops the hover look of every visible row but `except`: delete buttons hidden, titles in their
    // normal colour unless the row is the highlighted one. Scrolling does this.
    void resetAllVisibleRows(ZaltListCellView *except = nullptr);

    // Keyboard browsing. `moveKeyboardRow` moves the highlight `delta` rows on from the chosen row,
    // stopping at the ends; `moveKeyboardRowTo` puts it on `index`, clamped.
    void moveKeyboardRow(int delta);
    void moveKeyboardRowTo(int index);
    void clearKeyboardRow();
    // The id the keyboard highlight is on; none while the keyboard has not moved it.
    std::optional<QString> keyboardRowID() const { return m_keyboardID; }
    // The id of the row shown as chosen (see above); none without rows.
    std::optional<QString> chosenID();
    // The index Return picks: the chosen row's; none without rows.
    std::optional<int> keyboardRowIndex();
    // Asks the delegate to select the row Return picks. False when there is no row or no delegate.
    bool selectKeyboardRow();
    // Asks the delegate to delete the chosen row; false when there is none. Once that row is gone,
    // the highlight goes on to the row that took its place (the new last row when it was the last).
    bool deleteHighlightedRow();
    // How many rows one page of the list shows.
    int rowsPerPage() const;

protected:
    void resizeEvent(QResizeEvent *event) override;
    void wheelEvent(QWheelEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // ZaltListCellViewDelegate
    void zaltListCellViewClicked(ZaltListCellView &cell, const QString &itemID) override;
    void zaltListCellViewDeleteClicked(ZaltListCellView &cell, const QString &itemID) override;
    void zaltListCellViewMouseEntered(ZaltListCellView &cell) override;

    void initialize();
    void selectedIDDidSet();
    void onScrolled();
    void layoutRows(bool animated);
    void updateScrollRange();
    void recycleAllRows();
    void recycle(ZaltListCellView *row);
    ZaltListCellView *makeRow(int index);
    void configure(ZaltListCellView &row, int index);
    // Marks `row`, shown for `index`, as chosen or not.
    void applySelection(ZaltListCellView &row, int index);
    // The id of the chosen row; none when it is the first row (with rows, the first is chosen when
    // neither the keyboard's nor the selected row is listed).
    const std::optional<QString> &chosen();
    std::optional<int> indexOfID(const QString &id);
    std::optional<int> indexOfRow(const ZaltListCellView &row) const;
    // Counts again and remakes the visible rows, keeping the scroll position.
    void resynchronise();
    QRect rowGeometry(int index) const;
    void applyKnobStyle();

    ZaltListViewDelegate *m_delegate = nullptr;
    std::optional<QString> m_selectedID;
    std::optional<QString> m_keyboardID;
    // chosen() as last worked out; empty until it is asked again after a change of the rows, the
    // selection or the keyboard's row.
    std::optional<std::optional<QString>> m_chosen;
    ZaltListWindow::Theme m_theme = ZaltListWindow::Theme::light;
    QWidget *m_contentView = nullptr;
    QScrollBar *m_scrollBar = nullptr;
    int m_rowCount = 0;
    std::map<int, ZaltListCellView *> m_rows;
    QList<ZaltListCellView *> m_recycledRows;
};

} // namespace zaltview
