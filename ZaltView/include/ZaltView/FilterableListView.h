#pragma once

#include "ZaltView/FilterViewDelegate.h"
#include "ZaltView/ZaltListView.h"
#include "ZaltView/ZaltListViewDelegate.h"
#include "ZaltView/ZaltListWindow.h"

#include <QWidget>

#include <optional>

class QKeyEvent;
class QLabel;

namespace zaltview {

class FilterView;
class FilterableListViewDelegate;

// The content of the document list window: the search row above the list, and a centred message in
// the list's place while there are no documents at all and no search text. It turns the list's
// questions and requests into the five requirements of `FilterableListViewDelegate`.
//
// Empty mode (no rows and an empty search text): the message is shown, the list hidden and the search
// field disabled. A search that matches nothing shows an empty list under a still editable field.
// Empty mode is recomputed at start and after every reload, insertion and removal.
//
// The delegate is not owned: it must outlive the view or be cleared (nullptr). Main thread only.
class FilterableListView : public QWidget, public ZaltListViewDelegate, public FilterViewDelegate {
    Q_OBJECT

public:
    explicit FilterableListView(QWidget *parent = nullptr);
    ~FilterableListView() override;

    FilterableListViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(FilterableListViewDelegate *delegate) { m_delegate = delegate; }

    // Every set passes the theme to the search row and the list and recolours the message.
    ZaltListWindow::Theme theme() const { return m_theme; }
    void setTheme(ZaltListWindow::Theme theme);

    // The list's `selectedID`.
    std::optional<QString> selectedID() const;
    void setSelectedID(std::optional<QString> id);

    // The search field's text. Setting it updates the clear button but tells no delegate: the owner
    // reloads on its own.
    QString filterText() const;
    void setFilterText(const QString &text);

    // Row changes of the delegate, forwarded to the list (see `ZaltListView`).
    void reloadData();
    void removeItemAt(int index);
    void insertItemAt(int index, bool animated);
    void updateItemAt(int index);
    void moveItem(int from, int to);

    // Owned by the view.
    ZaltListView *listView() const { return m_listView; }
    FilterView *filterView() const { return m_filterView; }
    QLabel *emptyDataLabel() const { return m_emptyDataLabel; }
    bool isInEmptyMode() const { return m_emptyMode; }

    // The list's keys: Up, Down, Page Up, Page Down (and Home and End unless the search field has the
    // focus) move the chosen row, and the first four give the list the focus; Return and Enter pick
    // the chosen row wherever the focus stands, and so does Space but in the search field (where it is
    // typed); Delete asks to delete it (unless the search field has the focus, where it deletes typed
    // text), as the row's × does; Escape empties a typed search (and reports it). Returns whether the
    // key was used; an Escape with no search text is not.
    //
    // A search typed (a change of the search text that is not empty) chooses the first row, its best
    // match.
    bool handleNavigationKey(QKeyEvent *event);

    // ZaltListViewDelegate
    int itemsCount() override;
    ZaltListView::Item itemAt(int index) override;
    void zaltListViewItemDeleted(ZaltListView &list, int index) override;
    void zaltListViewItemSelected(ZaltListView &list, int index) override;

    // FilterViewDelegate
    void filterViewTextChanged(FilterView &view, const QString &text) override;

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void initialize();
    void setUpEmptyLabelStyle();
    void switchEmptyMode();

    FilterableListViewDelegate *m_delegate = nullptr;
    ZaltListWindow::Theme m_theme = ZaltListWindow::Theme::light;
    ZaltListView *m_listView = nullptr;
    FilterView *m_filterView = nullptr;
    QLabel *m_emptyDataLabel = nullptr;
    bool m_emptyMode = false;
};

} // namespace zaltview
