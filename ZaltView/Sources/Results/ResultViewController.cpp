/*
 * Keeps the result of every row but a ResultView only for rows in the visible range, placing each
 * view right-aligned in the container at its row's baseline. Views of rows that scroll out are
 * parked as spares and reused with the current style; views of rows removed for good are deleted.
 * Style setters store a value and restyle every live view through updateResultViews, which does
 * nothing while view updates are disabled unless forced. A result too wide for the pane shows its
 * short form or a left-elided form, with the whole result as tooltip. The controller is each
 * view's delegate, passing hover and click on to its own delegate.
 */
#include "ZaltView/ResultViewController.h"

#include "Utilities/ZaltViewLog.h"
#include "ZaltView/TextValuePasteboardItem.h"
#include "ZaltView/ViewUtilities.h"

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QScrollBar>

#include <cmath>

namespace zaltview {

namespace {
// Capacity of the one cache that every view of this controller shares.
constexpr int textSizeCacheEntries = 20000;
} // namespace

// The container may be a scroll area, whose viewport then parents the views.
ResultViewController::ResultViewController(QWidget *containerView)
    : m_font(systemFont(16)), m_containerView(containerView),
      m_textSizeCache(std::make_shared<TextSizeCache>(textSizeCacheEntries))
{
}

ResultViewController::~ResultViewController()
{
    // The delegate is cleared first so that a view being deleted cannot call back into this
    // controller while it is destroyed.
    for (ResultView *view : std::as_const(m_views)) {
        view->setDelegate(nullptr);
        delete view;
    }
    qDeleteAll(m_spareViews);
}

void ResultViewController::styleChanged()
{
    // Not forced, so it is ignored while view updates are disabled.
    updateResultViews(false);
}

void ResultViewController::setTextColor(const QColor &color)
{
    if (color == m_textColor)
        return;
    m_textColor = color;
    styleChanged();
}

void ResultViewController::setOverTextColor(const QColor &color)
{
    if (color == m_overTextColor)
        return;
    m_overTextColor = color;
    styleChanged();
}

void ResultViewController::setOverBackgroundColor(const QColor &color)
{
    if (color == m_overBackgroundColor)
        return;
    m_overBackgroundColor = color;
    styleChanged();
}

void ResultViewController::setClickedBackgroundColor(const QColor &color)
{
    if (color == m_clickedBackgroundColor)
        return;
    m_clickedBackgroundColor = color;
    styleChanged();
}

void ResultViewController::setBackgroundColor(const QColor &color)
{
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    styleChanged();
}

void ResultViewController::setResultViewPadding(QSizeF padding)
{
    if (padding == m_resultViewPadding)
        return;
    m_resultViewPadding = padding;
    styleChanged();
}

void ResultViewController::setResultViewOverBackgroundPadding(QSizeF padding)
{
    if (padding == m_resultViewOverBackgroundPadding)
        return;
    m_resultViewOverBackgroundPadding = padding;
    styleChanged();
}

void ResultViewController::setResultViewOverBackgroundRadius(qreal radius)
{
    if (radius == m_resultViewOverBackgroundRadius)
        return;
    m_resultViewOverBackgroundRadius = radius;
    styleChanged();
}

void ResultViewController::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    // The cache is keyed by text alone, so sizes of the old font must go.
    m_textSizeCache->clear();
    styleChanged();
}

void ResultViewController::setResultPaneWidth(qreal width)
{
    if (width == m_resultPaneWidth)
        return;
    m_resultPaneWidth = width;
    styleChanged();
}

void ResultViewController::setResultRightMargin(qreal margin)
{
    if (margin == m_resultRightMargin)
        return;
    m_resultRightMargin = margin;
    styleChanged();
}

QWidget *ResultViewController::viewParent() const
{
    // Views live in the viewport, so layoutResultView shifts them by the scroll offset.
    if (auto *scrollArea = qobject_cast<QAbstractScrollArea *>(m_containerView.data()))
        return scrollArea->viewport();
    return m_containerView;
}

QPointF ResultViewController::contentOffset() const
{
    // The scroll bar values are subtracted from content positions in layoutResultView; without a
    // scroll area the offset is zero.
    if (auto *scrollArea = qobject_cast<QAbstractScrollArea *>(m_containerView.data()))
        return {qreal(scrollArea->horizontalScrollBar()->value()),
                qreal(scrollArea->verticalScrollBar()->value())};
    return {};
}

bool ResultViewController::isVisibleRow(int index) const
{
    if (index < 0 || index >= m_results.size())
        return false;
    // With no range set, every row counts as visible; the range includes both ends, so (10, 20)
    // shows rows 10 and 20 but not 21.
    return !m_visibleRange || (index >= m_visibleRange->first && index <= m_visibleRange->second);
}

void ResultViewController::showRow(int index)
{
    ResultView *view = nullptr;
    // A spare is restyled because the style may have changed while it was parked; a new view is
    // styled in makeResultView and only needs a parent.
    if (!m_spareViews.isEmpty()) {
        view = m_spareViews.takeLast();
        applyStyle(view);
    } else {
        view = makeResultView();
        view->setParent(viewParent());
    }
    view->setText(m_results.at(index).regular);
    // An empty m_outdated predicate means that no row is outdated.
    view->setOutdated(m_outdated && m_outdated(index));
    // The view is registered before layout because layoutResultView looks it up by index.
    m_views.insert(index, view);
    layoutResultView(index, true);
    view->show();
}

void ResultViewController::updateOutdated()
{
    // Only live views are updated; rows shown later are checked in showRow.
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it)
        it.value()->setOutdated(m_outdated && m_outdated(it.key()));
}

void ResultViewController::hideRow(int index)
{
    // A row without a view is left alone.
    ResultView *view = m_views.take(index);
    if (!view)
        return;
    // Hidden under a resting pointer (scrolled away, its row gone), it hears no leave.
    view->endHover();
    view->hide();
    // A view that comes back for another row starts without its old text and hover.
    view->setText(std::nullopt);
    // Parked views keep their parent and are only hidden.
    m_spareViews.append(view);
}

void ResultViewController::setResultViewCount(int count)
{
    // A negative count is taken as zero. Going from 5 to 3 deletes the views of rows 3 and 4
    // instead of parking them.
    count = std::max(count, 0);
    const int before = resultViewCount();
    // Rows gone for good take their views with them.
    for (int index = count; index < before; ++index) {
        if (ResultView *view = m_views.take(index)) {
            view->endHover();
            view->setDelegate(nullptr);
            delete view;
        }
    }
    // Existing rows keep their results; new rows start with a default RowResult.
    m_results.resize(count);
    for (int index = before; index < count; ++index) {
        if (isVisibleRow(index))
            showRow(index);
    }
}

void ResultViewController::replaceRows(int first, int removed, int inserted)
{
    // Out-of-range arguments are clamped: with 10 rows, first 8 and removed 5 removes only rows 8
    // and 9.
    first = std::clamp(first, 0, resultViewCount());
    removed = std::clamp(removed, 0, resultViewCount() - first);
    inserted = std::max(inserted, 0);
    if (removed == 0 && inserted == 0)
        return;
    m_results.remove(first, removed);
    // Inserted rows start with empty results.
    m_results.insert(first, inserted, RowResult());
    // The views stay with their rows' places on screen and show what is there now.
    const int count = resultViewCount();
    // The keys are copied because hideRow removes entries from m_views inside the loop.
    const QList<int> shown = m_views.keys();
    for (const int index : shown) {
        if (index < first)
            continue;
        if (index >= count) {
            hideRow(index);
        } else if (ResultView *view = m_views.value(index); view->text() != m_results.at(index).regular) {
            view->setText(m_results.at(index).regular);
            layoutResultView(index, true);
        } else if (view->isClipped()) {
            // The same text may stand with another short form.
            layoutResultView(index, false);
        }
    }
    // Rows that became visible, such as the new tail of a grown list, get views here.
    for (int index = first; index < count; ++index) {
        if (isVisibleRow(index) && !m_views.contains(index))
            showRow(index);
    }
}

void ResultViewController::setVisibleRange(int first, int last)
{
    // A negative first is raised to 0; a last past the end is cut to the last row further down.
    const std::pair<int, int> range{std::max(first, 0), last};
    if (m_visibleRange == range)
        return;
    // The keys are copied because hideRow removes entries during the loop.
    const QList<int> shown = m_views.keys();
    m_visibleRange = range;
    for (const int index : shown) {
        if (!isVisibleRow(index))
            hideRow(index);
    }
    const int end = std::min(range.second, resultViewCount() - 1);
    for (int index = range.first; index <= end; ++index) {
        if (!m_views.contains(index))
            showRow(index);
    }
    // Spares beyond what a screen needs, and baselines far from the screen, are let go.
    const qsizetype wanted = std::max<qsizetype>(m_views.size(), 16);
    while (m_spareViews.size() > wanted)
        delete m_spareViews.takeLast();
    // For range 100..140 the margin is 40·4+256 = 416; the dictionary is pruned only above 1664
    // entries, dropping baselines of rows below −316 or above 556.
    const int margin = std::max(range.second - range.first, 0) * 4 + 256;
    if (m_baselineDict.size() > 4 * margin) {
        for (auto it = m_baselineDict.begin(); it != m_baselineDict.end();) {
            if (it.key() < range.first - margin || it.key() > range.second + margin)
                it = m_baselineDict.erase(it);
            else
                ++it;
        }
    }
}

ResultView *ResultViewController::resultView(int index) const
{
    // Null for a row without a live view.
    return m_views.value(index, nullptr);
}

QList<ResultView *> ResultViewController::visibleResultViews() const
{
    QList<int> rows = m_views.keys();
    // Sorted so that callers get the views top to bottom, whatever order the container keeps.
    std::sort(rows.begin(), rows.end());
    QList<ResultView *> views;
    views.reserve(rows.size());
    for (const int row : std::as_const(rows))
        views.append(m_views.value(row));
    return views;
}

void ResultViewController::setResult(const RowResult &result, int index)
{
    // Out-of-range and unchanged results are ignored; a row without a view picks up the result in
    // showRow.
    if (index < 0 || index >= m_results.size())
        return;
    if (m_results.at(index) == result)
        return;
    m_results[index] = result;
    if (ResultView *view = resultView(index)) {
        view->setText(result.regular);
        layoutResultView(index, true);
    }
}

void ResultViewController::setResult(const QString &text, int index)
{
    // The string form carries no short form, so a changed text drops the row's old one.
    if (index < 0 || index >= m_results.size() || m_results.at(index).regular == text)
        return;
    setResult(RowResult{text, QString()}, index);
}

QStringList regularResults(const QList<RowResult> &results)
{
    QStringList texts;
    texts.reserve(results.size());
    for (const RowResult &result : results)
        texts.append(result.regular);
    return texts;
}

// Returns nullopt when the regular form fits, the short form when that fits, and otherwise the
// short form (or the regular one if there is none) elided on the left, keeping its right end. If
// the elided text still measures wider than room, it returns an empty string. With room 50, a
// regular form 80 wide and a short form 40 wide, the short form is shown.
std::optional<QString> fittedResult(const RowResult &result, qreal room, const QFont &font,
                                    const std::function<qreal(const QString &text)> &width)
{
    const QFontMetricsF metrics(font);
    // A given width function lets the caller measure through its cache; without one, the font's
    // metrics measure.
    const auto widthOf = [&](const QString &text) {
        return width ? width(text) : metrics.horizontalAdvance(text);
    };
    if (widthOf(result.regular) <= room)
        return std::nullopt;
    if (!result.shortForm.isEmpty() && widthOf(result.shortForm) <= room)
        return result.shortForm;
    const QString &cut = result.shortForm.isEmpty() ? result.regular : result.shortForm;
    // A negative room is elided as if it were zero.
    const QString elided = metrics.elidedText(cut, Qt::ElideLeft, std::max<qreal>(room, 0));
    return widthOf(elided) <= room ? elided : QString();
}

QStringList ResultViewController::results() const
{
    return regularResults(m_results);
}

std::optional<QString> ResultViewController::result(int index) const
{
    // An index out of range is logged and gives nullopt.
    if (index < 0 || index >= m_results.size()) {
        qCWarning(lcZaltView).noquote() << QStringLiteral("Result view index out of bounds: %1").arg(index);
        return std::nullopt;
    }
    return m_results.at(index).regular;
}

bool ResultViewController::hasClippedResults() const
{
    // Only views on screen are asked.
    return std::any_of(m_views.cbegin(), m_views.cend(),
                       [](const ResultView *view) { return view->isClipped(); });
}

// The text size cache and the delegate are not set here: makeResultView sets them once for each
// view.
void ResultViewController::applyStyle(ResultView *view) const
{
    view->setTextFont(m_font);
    view->setTextColor(m_textColor);
    view->setOverTextColor(m_overTextColor);
    view->setOverBackgroundColor(m_overBackgroundColor);
    view->setClickedBackgroundColor(m_clickedBackgroundColor);
    view->setBackgroundColor(m_backgroundColor);
    view->setPadding(m_resultViewPadding);
    view->setOverBackgroundPadding(m_resultViewOverBackgroundPadding);
    view->setOverBackgroundRadius(m_resultViewOverBackgroundRadius);
}

void ResultViewController::updateResultViews(bool force)
{
    if (!m_viewUpdatesEnabled && !force)
        return;
    // Every live view is restyled and laid out again with its size invalidated.
    for (auto it = m_views.cbegin(); it != m_views.cend(); ++it) {
        applyStyle(it.value());
        layoutResultView(it.key(), true);
    }
}

ResultView *ResultViewController::makeResultView() const
{
    auto *view = new ResultView;
    applyStyle(view);
    // The const_cast lets this const method register the controller as the view's delegate.
    view->setDelegate(const_cast<ResultViewController *>(this));
    view->setTextSizeCache(m_textSizeCache);
    return view;
}

void ResultViewController::layoutResultView(int index, bool invalidateSize)
{
    ResultView *view = resultView(index);
    // Nothing happens for a row without a view, or once the container is gone.
    if (!view || !m_containerView)
        return;
    if (invalidateSize)
        view->invalidateSize();
    // A result cut at the pane's edge would read as another number: what does not fit shows
    // shorter, or elided where it is cut.
    const qreal room = m_resultPaneWidth - m_resultRightMargin - 2 * view->padding().width();
    const std::optional<QString> fitted =
        fittedResult(m_results.at(index), room, view->textFont(),
                     [view](const QString &text) { return view->measure(text).width(); });
    view->setShownText(fitted);
    // The whole result stays at hand under the pointer.
    if (const QString tip = fitted ? m_results.at(index).regular : QString(); view->toolTip() != tip)
        view->setToolTip(tip);
    // Baselines are in content coordinates; a row that has none recorded uses 0.
    const qreal baseline = m_baselineDict.value(index, 0);
    const QWidget *parent = viewParent();
    const QSizeF size = view->intrinsicContentSize();
    // Measured after setShownText, so the form actually shown sets the width. With parent width
    // 300, margin 10, text 60 and padding 4, x is 222 and the 68-wide view ends at 290.
    const qreal x =
        parent->width() - m_resultRightMargin - view->textSize().width() - 2 * view->padding().width();
    // Centres the view on the middle of the capitals above the baseline, the same point ResultView
    // centres its box on.
    const qreal y = baseline - size.height() * 0.5 - QFontMetricsF(m_font).capHeight() * 0.5;
    // std::round rounds halves away from zero.
    const qreal roundedX = std::round(x);
    const qreal roundedY = std::round(y);
    const QPointF offset = contentOffset();
    // Content coordinates minus the scroll offset; the size is rounded up so that no text is cut.
    view->setGeometry(QRect(QPoint(int(roundedX - offset.x()), int(roundedY - offset.y())),
                            QSize(qCeil(size.width()), qCeil(size.height()))));
    // The baseline becomes relative to the view's top: baseline 100 with the top at 88 gives 12.
    view->setBaselineY(baseline - roundedY);
    view->invalidateSize();
}

void ResultViewController::resultViewClicked(ResultView *view)
{
    TextValuePasteboardItem item;
    // The view's text goes to the pasteboard as both its display form and its parsable form.
    item.setNiceTextValue(view->text());
    item.setParsableTextValue(view->text());
    item.writeToPasteboard();
    if (m_delegate)
        m_delegate->resultViewControllerResultClicked(this);
}

void ResultViewController::resultViewMouseEnter(ResultView *)
{
    // Hover is passed on without saying which result it is on.
    if (m_delegate)
        m_delegate->resultViewControllerResultMouseEnter(this);
}

void ResultViewController::resultViewMouseExit(ResultView *)
{
    if (m_delegate)
        m_delegate->resultViewControllerResultMouseExited(this);
}

} // namespace zaltview
