/*
 * Test doubles and event helpers shared by the list view tests. FakeListDelegate serves a fixed
 * item list to a ZaltListView and records each question and request. FakeListOwner plays the
 * filtering owner of a FilterableListView and, while followUp is on, answers requests by changing
 * the view. sendEnter and sendLeave deliver hover events straight to a widget without a real
 * pointer. Tests set the fakes' public fields before use and read them afterwards.
 */
#pragma once

#include "ZaltView/FilterableListView.h"
#include "ZaltView/FilterableListViewDelegate.h"
#include "ZaltView/ZaltListView.h"
#include "ZaltView/ZaltListViewDelegate.h"

#include <QCoreApplication>
#include <QCursor>
#include <QEnterEvent>
#include <QList>
#include <QString>
#include <QWidget>

namespace zaltview::testing {

// Ids are prefix-index and titles are "Title index"; numberedItems(2) gives doc-0 / Title 0 and
// doc-1 / Title 1.
inline QList<ZaltListView::Item> numberedItems(int count, const QString &prefix = QStringLiteral("doc"))
{
    QList<ZaltListView::Item> items;
    for (int i = 0; i < count; ++i)
        items.append({QStringLiteral("%1-%2").arg(prefix).arg(i), QStringLiteral("Title %1").arg(i)});
    return items;
}

// The rows of a list held by its owner; records every question and request.
class FakeListDelegate final : public ZaltListViewDelegate {
public:
    QList<ZaltListView::Item> items;
    int countQuestions = 0;
    QList<int> itemQuestions;
    QList<int> deleted;
    QList<int> selected;

    void zaltListViewItemDeleted(ZaltListView &, int index) override { deleted.append(index); }
    void zaltListViewItemSelected(ZaltListView &, int index) override { selected.append(index); }
    int itemsCount() override
    {
        ++countQuestions;
        return int(items.size());
    }
    ZaltListView::Item itemAt(int index) override
    {
        itemQuestions.append(index);
        // value() returns a default-constructed Item for an index out of range.
        return items.value(index);
    }
};

// Stands for the application's document list controller: keeps all documents, shows those whose
// title contains the search text, reloads the view on a new search and removes deleted rows.
class FakeListOwner final : public FilterableListViewDelegate {
public:
    QList<ZaltListView::Item> documents;
    QString filter;
    QList<int> deleteRequests;
    QList<int> selectRequests;
    QStringList filterChanges;
    FilterableListView *sender = nullptr;
    bool followUp = true;
    int itemQuestions = 0;

    // Recomputed on each call from documents and filter, so the indexes the view passes always
    // refer to this filtered order. An empty filter shows everything.
    QList<ZaltListView::Item> shown() const
    {
        QList<ZaltListView::Item> rows;
        for (const auto &item : documents) {
            if (filter.isEmpty() || item.title.contains(filter, Qt::CaseInsensitive))
                rows.append(item);
        }
        return rows;
    }

    void filterableListDeleteItem(FilterableListView &view, int index) override
    {
        sender = &view;
        deleteRequests.append(index);
        if (!followUp)
            return;
        // The index counts filtered rows, so the document is found there, removed by id from the
        // full list, and only then dropped from the view. The filtered count and the view's row
        // count stay equal.
        const auto row = shown().value(index);
        documents.removeIf([&](const ZaltListView::Item &item) { return item.id == row.id; });
        view.removeItemAt(index);
    }
    void filterableListSelectItem(FilterableListView &view, int index) override
    {
        sender = &view;
        selectRequests.append(index);
        if (followUp)
            view.setSelectedID(shown().value(index).id);
    }
    void filterableListFilterChanged(FilterableListView &view, const QString &text) override
    {
        sender = &view;
        filterChanges.append(text);
        filter = text;
        // Reloading at once is what makes each typed search change the shown rows.
        if (followUp)
            view.reloadData();
    }
    int filterableListItemsCount() override { return int(shown().size()); }
    ZaltListView::Item filterableListItem(int index) override
    {
        ++itemQuestions;
        return shown().value(index);
    }
};

// Pointer enter and leave, as the window system reports them to one widget.
inline void sendEnter(QWidget *widget)
{
    // The widget's centre in local coordinates serves as both the local and the scene position,
    // and is mapped to global for the third.
    const QPointF inside = QRectF(widget->rect()).center();
    QEnterEvent enter(inside, inside, widget->mapToGlobal(inside));
    QCoreApplication::sendEvent(widget, &enter);
}

inline void sendLeave(QWidget *widget)
{
    QEvent leave(QEvent::Leave);
    QCoreApplication::sendEvent(widget, &leave);
}

} // namespace zaltview::testing
