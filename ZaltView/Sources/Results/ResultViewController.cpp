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
constexpr int textSizeCacheEntries = 20000;
} // namespace

ResultViewController::ResultViewController(QWidget *containerView)
    : m_font(systemFont(16)), m_containerView(containerView),
      m_textSizeCache(std::make_shared<TextSizeCache>(textSizeCacheEntries))
{
}

ResultViewController::~ResultViewController()
{
    for (ResultView *view : std::as_const(m_resultViewArray)) {
        view->setDelegate(nullptr);
        delete view;
    }
}

void ResultViewController::styleChanged()
{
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
    if (auto *scrollArea = qobject_cast<QAbstractScrollArea *>(m_containerView.data()))
        return scrollArea->viewport();
    return m_containerView;
}

QPointF ResultViewController::contentOffset() const
{
    if (auto *scrollArea = qobject_cast<QAbstractScrollArea *>(m_containerView.data()))
        return {qreal(scrollArea->horizontalScrollBar()->value()), qreal(scrollArea->verticalScrollBar()->value())};
    return {};
}

void ResultViewController::setResultViewCount(int count)
{
    count = std::max(count, 0);
    while (m_resultViewArray.size() < count) {
        ResultView *view = makeResultView();
        view->setParent(viewParent());
        view->setGeometry(QRect());
        view->show();
        m_resultViewArray.append(view);
    }
    while (m_resultViewArray.size() > count) {
        ResultView *view = m_resultViewArray.takeLast();
        view->setDelegate(nullptr);
        delete view;
    }
}

void ResultViewController::setResult(const QString &text, int index)
{
    if (index < 0 || index >= m_resultViewArray.size())
        return;
    ResultView *view = m_resultViewArray.at(index);
    if (view->text() == text)
        return;
    view->setText(text);
    layoutResultView(index, true);
}

QStringList ResultViewController::results() const
{
    QStringList texts;
    texts.reserve(m_resultViewArray.size());
    for (const ResultView *view : m_resultViewArray)
        texts.append(view->text().value_or(QString()));
    return texts;
}

std::optional<QString> ResultViewController::result(int index) const
{
    if (index < 0 || index >= m_resultViewArray.size()) {
        qCWarning(lcZaltView).noquote() << QStringLiteral("Result view index out of bounds: %1").arg(index);
        return std::nullopt;
    }
    return m_resultViewArray.at(index)->text().value_or(QString());
}

bool ResultViewController::hasClippedResults() const
{
    return std::any_of(m_resultViewArray.cbegin(), m_resultViewArray.cend(),
                       [](const ResultView *view) { return view->isClipped(); });
}

void ResultViewController::applyStyle(ResultView *view) const
{
    view->setTextFont(m_font);
    view->setTextColor(m_textColor);
    view->setOverTextColor(m_overTextColor);
    view->setOverBackgroundColor(m_overBackgroundColor);
    view->setClickedBackgroundColor(m_clickedBackgroundColor);
    view->setPadding(m_resultViewPadding);
    view->setOverBackgroundPadding(m_resultViewOverBackgroundPadding);
    view->setOverBackgroundRadius(m_resultViewOverBackgroundRadius);
}

void ResultViewController::updateResultViews(bool force)
{
    if (!m_viewUpdatesEnabled && !force)
        return;
    for (int i = 0; i < m_resultViewArray.size(); ++i) {
        applyStyle(m_resultViewArray.at(i));
        layoutResultView(i, true);
    }
}

ResultView *ResultViewController::makeResultView() const
{
    auto *view = new ResultView;
    applyStyle(view);
    view->setDelegate(const_cast<ResultViewController *>(this));
    view->setTextSizeCache(m_textSizeCache);
    return view;
}

void ResultViewController::layoutResultView(int index, bool invalidateSize)
{
    if (index < 0 || index >= m_resultViewArray.size() || !m_containerView)
        return;
    ResultView *view = m_resultViewArray.at(index);
    if (invalidateSize)
        view->invalidateSize();
    const qreal baseline = m_baselineDict.value(index, 0);
    const QWidget *parent = viewParent();
    const QSizeF size = view->intrinsicContentSize();
    const qreal x = parent->width() - m_resultRightMargin - view->textSize().width() - 2 * view->padding().width();
    const qreal y = baseline - size.height() * 0.5 - QFontMetricsF(m_font).capHeight() * 0.5;
    // std::round rounds halves away from zero.
    const qreal roundedX = std::round(x);
    const qreal roundedY = std::round(y);
    const QPointF offset = contentOffset();
    view->setGeometry(QRect(QPoint(int(roundedX - offset.x()), int(roundedY - offset.y())),
                            QSize(qCeil(size.width()), qCeil(size.height()))));
    view->setBaselineY(baseline - roundedY);
    const qreal available = m_resultPaneWidth - m_resultRightMargin;
    if (size.width() > available)
        view->setClipRect(QRectF(size.width() - available, 0, available, size.height()));
    else
        view->setClipRect(QRectF());
    view->invalidateSize();
}

void ResultViewController::resultViewClicked(ResultView *view)
{
    TextValuePasteboardItem item;
    item.setNiceTextValue(view->text());
    item.setParsableTextValue(view->text());
    item.writeToPasteboard();
    if (m_delegate)
        m_delegate->resultViewControllerResultClicked(this);
}

void ResultViewController::resultViewMouseEnter(ResultView *)
{
    if (m_delegate)
        m_delegate->resultViewControllerResultMouseEnter(this);
}

void ResultViewController::resultViewMouseExit(ResultView *)
{
    if (m_delegate)
        m_delegate->resultViewControllerResultMouseExited(this);
}

} // namespace zaltview
