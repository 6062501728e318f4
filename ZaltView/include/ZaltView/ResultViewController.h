#pragma once

#include "ZaltView/ResultView.h"

#include <QColor>
#include <QFont>
#include <QHash>
#include <QList>
#include <QPointer>
#include <QSizeF>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zaltview {

class ResultViewController;

// Receives the reports of a results column. Not owned: it must outlive the controller or be cleared
// first. Main thread.
class ResultViewControllerDelegate {
public:
    virtual ~ResultViewControllerDelegate() = default;
    // A result was clicked; its text is already on the clipboard.
    virtual void resultViewControllerResultClicked(ResultViewController *controller) = 0;
    // The pointer entered a result's text.
    virtual void resultViewControllerResultMouseEnter(ResultViewController *controller) = 0;
    // The pointer left it.
    virtual void resultViewControllerResultMouseExited(ResultViewController *controller) = 0;
};

// What a row of the results column holds: the result beside its paragraph, and a shorter form of
// the same value for a column too narrow for it (empty when there is none).
struct RowResult {
    QString regular;
    QString shortForm;
    bool operator==(const RowResult &) const = default;
};
// Moved as its bytes when a list of a million rows grows.
} // namespace zaltview
Q_DECLARE_TYPEINFO(zaltview::RowResult, Q_RELOCATABLE_TYPE);
namespace zaltview {
// The regular texts of `results`, in order.
QStringList regularResults(const QList<RowResult> &results);
// What a results column shows of `result` in `room` (a width in `font`), on screen and on paper
// alike: none when the whole result fits; else its short form when that fits; else the short form
// (the result, without one) elided at its start (the column is right-aligned: the text keeps its
// end, where the unit stands), or the empty string where not even "…" fits. Never a part that
// would read as another number. `width` measures a text as it is drawn in `font` (by default the
// font's metrics).
std::optional<QString> fittedResult(const RowResult &result, qreal room, const QFont &font,
                                    const std::function<qreal(const QString &text)> &width = {});

// The results column: one result row per paragraph (row i belongs to paragraph i) holding the
// text shown beside it, and a ResultView for each row on screen, all children of one container,
// styled alike, each placed so that its text sits on the baseline of its paragraph's last line and
// ends `resultRightMargin` from the container's right edge. A result wider than the results pane
// shows its short form, and when even that is too wide, as much of it as fits with "…" where the
// rest is missing: never a part that would read as another number. Views exist only for the visible rows that
// the owner names (setVisibleRange()), and are reused as rows scroll in and out, so a long document costs a
// handful of views. A click copies the result to the clipboard (plain text and the unit-value type) before
// the delegate hears of it. The controller computes no result and never reads the text.
//
// Container coordinates are the coordinates of the content: when the container is a scroll area
// (the calculator text view), the views live in its viewport and move with its scrolling, and
// baselines are given in content coordinates (viewport coordinates plus the scroll offset).
// The owner drives every change; main thread only.
class ResultViewController final : public ResultViewDelegate {
public:
    // `containerView` must outlive the controller; the result views become its children (its
    // viewport's, for a scroll area).
    explicit ResultViewController(QWidget *containerView);
    ~ResultViewController() override;

    ResultViewController(const ResultViewController &) = delete;
    ResultViewController &operator=(const ResultViewController &) = delete;

    ResultViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ResultViewControllerDelegate *delegate) { m_delegate = delegate; }

    // Style and metric fields: writing a value equal to the current one does nothing; any other
    // value is stored and the views are updated (unless updates are switched off).
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    QColor overTextColor() const { return m_overTextColor; }
    void setOverTextColor(const QColor &color);
    QColor overBackgroundColor() const { return m_overBackgroundColor; }
    void setOverBackgroundColor(const QColor &color);
    QColor clickedBackgroundColor() const { return m_clickedBackgroundColor; }
    void setClickedBackgroundColor(const QColor &color);
    // What the views are drawn on (see ResultView::backgroundColor()).
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    QSizeF resultViewPadding() const { return m_resultViewPadding; }
    void setResultViewPadding(QSizeF padding);
    QSizeF resultViewOverBackgroundPadding() const { return m_resultViewOverBackgroundPadding; }
    void setResultViewOverBackgroundPadding(QSizeF padding);
    qreal resultViewOverBackgroundRadius() const { return m_resultViewOverBackgroundRadius; }
    void setResultViewOverBackgroundRadius(qreal radius);
    // A different font also empties the shared text-size cache.
    const QFont &font() const { return m_font; }
    void setFont(const QFont &font);
    // Width of the results pane, measured from the container's right edge.
    qreal resultPaneWidth() const { return m_resultPaneWidth; }
    void setResultPaneWidth(qreal width);
    qreal resultRightMargin() const { return m_resultRightMargin; }
    void setResultRightMargin(qreal margin);

    // While false, updateResultViews(false) does nothing, so several style changes restyle once.
    void setViewUpdatesEnabled(bool enabled) { m_viewUpdatesEnabled = enabled; }

    // y of each paragraph's baseline in content coordinates, written by the owner whenever a
    // paragraph's last line is laid out or moves on screen. Entries far from the visible rows may
    // be dropped; a row without an entry stands as if its baseline were at 0.
    const QHash<int, qreal> &baselineDict() const { return m_baselineDict; }
    void setBaseline(int paragraphIndex, qreal y) { m_baselineDict.insert(paragraphIndex, y); }

    QWidget *containerView() const { return m_containerView; }
    const std::shared_ptr<TextSizeCache> &textSizeCache() const { return m_textSizeCache; }

    // Adds or removes rows at the end until there are `count` (negative counts as 0); new rows
    // have no text.
    void setResultViewCount(int count);
    // Rows [first, first + removed) give way to `inserted` rows without text (clamped to the
    // rows), so that the rows after them keep their texts beside their moved paragraphs.
    void replaceRows(int first, int removed, int inserted);
    // Makes room for `count` rows in all, for a long text on its way in.
    void reserveRows(int count) { m_results.reserve(count); }
    int resultViewCount() const { return static_cast<int>(m_results.size()); }
    // Gives row `index` the result and lays its view out; an index outside the rows and a result equal
    // to the shown one are ignored. Given as a text alone, a row keeps its short form while the text
    // stays the same and has none with another.
    void setResult(const RowResult &result, int index);
    void setResult(const QString &text, int index);
    // The texts of all rows in order, an absent text as the empty string.
    QStringList results() const;
    // The text of row `index`; for an index outside the rows, logs "Result view index out of
    // bounds: " and the index, and gives an empty optional.
    std::optional<QString> result(int index) const;
    // The rows' results with their short forms, in order.
    const QList<RowResult> &rowResults() const { return m_results; }

    // Which rows show a result of an earlier text (drawn faded, see ResultView::isOutdated()); none
    // by default. Asked for every row that comes on screen, and for those on screen by
    // updateOutdated(), which the owner calls whenever the answer changes.
    void setOutdatedRows(std::function<bool(int index)> outdated) { m_outdated = std::move(outdated); }
    void updateOutdated();

    // The rows on screen, first to last (both included; last < first for none): only they have
    // views. Until the owner names a range every row is visible.
    void setVisibleRange(int first, int last);
    // The view of row `index`; null while the row is not visible.
    ResultView *resultView(int index) const;
    // The views of the visible rows, in row order.
    QList<ResultView *> visibleResultViews() const;
    // True when a visible view shows less than its whole result (its short form or an elided text).
    bool hasClippedResults() const;
    // Restyles and lays out every view; without `force` nothing happens while updates are off.
    void updateResultViews(bool force);
    // A new view styled for this column, sharing its cache, with this controller as delegate.
    ResultView *makeResultView() const;
    // Places the view of row `index` by its paragraph's baseline (0 when none is recorded), showing
    // what of its result fits the pane; nothing while the row has no view.
    void layoutResultView(int index, bool invalidateSize);

    // ResultViewDelegate
    void resultViewClicked(ResultView *view) override;
    void resultViewMouseEnter(ResultView *view) override;
    void resultViewMouseExit(ResultView *view) override;

private:
    QWidget *viewParent() const;
    QPointF contentOffset() const;
    void applyStyle(ResultView *view) const;
    void styleChanged();
    bool isVisibleRow(int index) const;
    // Gives row `index` a view (from the spare ones when there are some) and places it.
    void showRow(int index);
    // Takes the view from row `index` and keeps it as a spare.
    void hideRow(int index);

    ResultViewControllerDelegate *m_delegate = nullptr;
    QColor m_textColor = Qt::black;
    QColor m_overTextColor = Qt::gray;
    QColor m_overBackgroundColor = Qt::yellow;
    QColor m_clickedBackgroundColor = Qt::blue;
    QColor m_backgroundColor = Qt::white;
    QSizeF m_resultViewPadding{10, 4};
    QSizeF m_resultViewOverBackgroundPadding{6, 1};
    qreal m_resultViewOverBackgroundRadius = 8;
    QFont m_font;
    qreal m_resultPaneWidth = 200;
    qreal m_resultRightMargin = 10;
    // One result per row; a null string for a row without text.
    QList<RowResult> m_results;
    QHash<int, qreal> m_baselineDict;
    QPointer<QWidget> m_containerView;
    bool m_viewUpdatesEnabled = true;
    std::shared_ptr<TextSizeCache> m_textSizeCache;
    // The visible rows; absent until the owner names them (then every row is visible).
    std::optional<std::pair<int, int>> m_visibleRange;
    // The views of the visible rows by row, and views kept for rows that come into view.
    QHash<int, ResultView *> m_views;
    QList<ResultView *> m_spareViews;
    std::function<bool(int index)> m_outdated;
};

} // namespace zaltview
