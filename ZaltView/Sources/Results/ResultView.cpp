/*
 * Draws one row's result as a small widget that its controller places and styles, highlighting the
 * text in a rounded box while the pointer is over the text or the view has focus, and reporting
 * enter, exit and click to a delegate. The text drawn is m_shownText when set, otherwise m_text.
 * Sizes come from a cache keyed by text alone, so every view sharing a cache must use one font.
 * Each way out of the Over state goes through textBoxExited, so the delegate hears every exit. The
 * mouse state is dropped whenever the text changes.
 */
#include "ZaltView/ResultView.h"

#include "ZaltView/ReadableColor.h"
#include "ZaltView/ViewUtilities.h"

#include <QCursor>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

namespace zaltview {

namespace {
// Room for every distinct result of a long document; sizes are tiny.
constexpr int textSizeCacheEntries = 20000;
// How far an outdated result fades toward what it is drawn on, where it still reads at 3:1 there.
constexpr qreal outdatedFade = 0.65;
} // namespace

// The view starts with its own cache until setTextSizeCache hands it a shared one.
ResultView::ResultView(QWidget *parent)
    : QWidget(parent), m_font(systemFont(12)),
      m_textSizeCache(std::make_shared<TextSizeCache>(textSizeCacheEntries))
{
    // Without tracking, moves arrive only while a button is held, and the pointer entering the
    // text box would go unnoticed.
    setMouseTracking(true);
    setAttribute(Qt::WA_TranslucentBackground);
    setAttribute(Qt::WA_NoSystemBackground);
}

ResultView::~ResultView() = default;

// The cache is not cleared here: the sizes it holds are keyed by text only, whatever the font.
void ResultView::setTextFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    // updateGeometry tells the layout that sizeHint may have changed.
    invalidateSize();
    update();
}

void ResultView::setPadding(QSizeF padding)
{
    if (padding == m_padding)
        return;
    m_padding = padding;
    invalidateSize();
    update();
}

// The baseline is in this view's own coordinates; the controller sets it after it places the view.
void ResultView::setBaselineY(qreal y)
{
    m_baselineY = y;
    update();
}

// A null rect means that paintEvent draws without clipping.
void ResultView::setClipRect(const QRectF &rect)
{
    m_clipRect = rect;
    update();
}

void ResultView::setTextColor(const QColor &color)
{
    m_textColor = color;
    update();
}

void ResultView::setBackgroundColor(const QColor &color)
{
    m_backgroundColor = color;
    update();
}

void ResultView::setOutdated(bool outdated)
{
    if (outdated == m_outdated)
        return;
    m_outdated = outdated;
    update();
}

void ResultView::setOverTextColor(const QColor &color)
{
    m_overTextColor = color;
    update();
}

void ResultView::setOverBackgroundColor(const QColor &color)
{
    m_overBackgroundColor = color;
    update();
}

void ResultView::setClickedBackgroundColor(const QColor &color)
{
    m_clickedBackgroundColor = color;
    update();
}

void ResultView::setOverBackgroundPadding(QSizeF padding)
{
    m_overBackgroundPadding = padding;
    update();
}

void ResultView::setOverBackgroundRadius(qreal radius)
{
    m_overBackgroundRadius = radius;
    update();
}

// A short form belongs to the old text, so it goes too; the controller works out a new one in its
// layout.
void ResultView::setText(std::optional<QString> text)
{
    if (text == m_text)
        return;
    m_text = std::move(text);
    m_shownText.reset();
    // The pointer was over another result: its owner hears that it is no longer over that one.
    if (m_mouseState.testFlag(ResultViewMouseStateFlag::Over))
        textBoxExited();
    // Clicked is dropped as well, so a press made on the old text gives no click when it is
    // released.
    m_mouseState = {};
    invalidateSize();
    update();
}

void ResultView::setShownText(std::optional<QString> text)
{
    if (text == m_shownText)
        return;
    m_shownText = std::move(text);
    invalidateSize();
    update();
}

// A null cache is ignored, which keeps m_textSizeCache non-null for measure.
void ResultView::setTextSizeCache(std::shared_ptr<TextSizeCache> cache)
{
    if (cache)
        m_textSizeCache = std::move(cache);
}

void ResultView::invalidateSize()
{
    updateGeometry();
}

QSizeF ResultView::textSize() const
{
    // Measures what paintEvent draws: the shown text first, then the regular text, then the empty
    // string.
    return measure(m_shownText ? *m_shownText : m_text.value_or(QString()));
}

QSizeF ResultView::measure(const QString &text) const
{
    // A hit returns the stored size; a miss measures the width as the horizontal advance and the
    // height as the font's line height, then stores the result.
    if (const QSizeF *cached = m_textSizeCache->object(text))
        return *cached;
    const QFontMetricsF metrics(m_font);
    const QSizeF size(metrics.horizontalAdvance(text), metrics.height());
    m_textSizeCache->insert(text, new QSizeF(size));
    return size;
}

QSizeF ResultView::intrinsicContentSize() const
{
    const QSizeF text = textSize();
    // Text 40×15 with padding 4×2 gives 48×19.
    return {text.width() + 2 * m_padding.width(), text.height() + 2 * m_padding.height()};
}

QSize ResultView::sizeHint() const
{
    const QSizeF size = intrinsicContentSize();
    // Rounds up so that no fractional pixel is cut off: 48.3 becomes 49.
    return {qCeil(size.width()), qCeil(size.height())};
}

// Centres the box horizontally in the view and vertically on the middle of the capitals above the
// baseline. With width 60, baseline 14 and cap height 10, the centre is (30, 9); text 40×15 with
// padding 2×1 gives a 44×17 rect at (8, 0.5).
QRectF ResultView::rectAroundTextWithPadding(QSizeF padding) const
{
    const QSizeF text = textSize();
    const QSizeF size(text.width() + 2 * padding.width(), text.height() + 2 * padding.height());
    const QPointF center(width() * 0.5, m_baselineY - QFontMetricsF(m_font).capHeight() * 0.5);
    return {center.x() - size.width() * 0.5, center.y() - size.height() * 0.5, size.width(), size.height()};
}

// Lets the controller end a hover on a view it is about to hide, which would otherwise get no
// leave event.
void ResultView::endHover()
{
    if (m_mouseState.testFlag(ResultViewMouseStateFlag::Over))
        textBoxExited();
    m_mouseState = {};
}

void ResultView::resetState()
{
    if (!m_mouseState || !isVisible())
        return;
    // The state is kept while the pointer is still anywhere in the view's rectangle, not only over
    // the text box.
    if (!rect().contains(mapFromGlobal(QCursor::pos()))) {
        if (m_mouseState.testFlag(ResultViewMouseStateFlag::Over))
            textBoxExited();
        m_mouseState = {};
        update();
    }
}

void ResultView::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!m_clipRect.isNull())
        painter.setClipRect(m_clipRect);
    // Focus shows the same box as hover, so the result a key press would click is visible.
    const bool over = m_mouseState.testFlag(ResultViewMouseStateFlag::Over) || hasFocus();
    // The pressed colour shows only while `over` holds, since the box is drawn only then.
    const QColor background = m_mouseState.testFlag(ResultViewMouseStateFlag::Clicked)
                                  ? m_clickedBackgroundColor
                                  : m_overBackgroundColor;
    QColor textColor = over ? m_overTextColor : m_textColor;
    // An outdated result stays readable but plainly not current.
    if (m_outdated)
        textColor = fadedColor(textColor, over ? background : QColor(Qt::transparent));
    if (over) {
        QPainterPath path;
        path.addRoundedRect(rectAroundTextWithPadding(m_overBackgroundPadding), m_overBackgroundRadius,
                            m_overBackgroundRadius);
        painter.fillPath(path, background);
        // Focus also gets a 1-pixel outline in the text colour.
        if (hasFocus())
            painter.strokePath(path, QPen(textColor, 1));
    }
    painter.setFont(m_font);
    painter.setPen(textColor);
    // Drawn from the left padding; the controller sizes the view to the text width plus padding on
    // both sides, so this matches the centred box.
    painter.drawText(QPointF(m_padding.width(), m_baselineY),
                     m_shownText ? *m_shownText : m_text.value_or(QString()));
}

// Blends the fill over m_backgroundColor by the fill's alpha. With a white background and black at
// alpha 0.25, every channel is 0.75; a transparent fill gives the background itself. The faded
// colour is kept in m_faded with the two inputs it was computed from.
QColor ResultView::fadedColor(const QColor &color, const QColor &fill) const
{
    // What shows behind the text: the fill drawn under it over the view's background.
    const qreal cover = fill.alphaF();
    const QColor behind =
        QColor::fromRgbF(float(m_backgroundColor.redF() * (1 - cover) + fill.redF() * cover),
                         float(m_backgroundColor.greenF() * (1 - cover) + fill.greenF() * cover),
                         float(m_backgroundColor.blueF() * (1 - cover) + fill.blueF() * cover));
    // Worked out again only when a colour changed: each paint of an outdated view asks.
    if (m_faded.color != color || m_faded.behind != behind)
        m_faded = {color, behind, fadedToRead(color, behind, outdatedFade)};
    return m_faded.faded;
}

void ResultView::trackPointer(QPointF position)
{
    // Hover means the bare text box, without padding, not the whole view.
    const bool inside = rectAroundTextWithPadding({0, 0}).contains(position);
    const bool over = m_mouseState.testFlag(ResultViewMouseStateFlag::Over);
    // Enter and exit run only on a change, so repeated moves call the delegate once per crossing.
    if (inside && !over)
        textBoxEntered();
    else if (!inside && over)
        textBoxExited();
}

void ResultView::textBoxEntered()
{
    m_mouseState |= ResultViewMouseStateFlag::Over;
    // The pointing hand marks the text as clickable.
    setCursor(Qt::PointingHandCursor);
    update();
    if (m_delegate)
        m_delegate->resultViewMouseEnter(this);
}

void ResultView::textBoxExited()
{
    m_mouseState &= ~ResultViewMouseState(ResultViewMouseStateFlag::Over);
    unsetCursor();
    update();
    if (m_delegate)
        m_delegate->resultViewMouseExit(this);
}

void ResultView::enterEvent(QEnterEvent *event)
{
    // Entering the view is not enough: the text box may lie elsewhere in it.
    trackPointer(event->position());
}

void ResultView::leaveEvent(QEvent *)
{
    // Leaving the view always leaves the text box.
    if (m_mouseState.testFlag(ResultViewMouseStateFlag::Over))
        textBoxExited();
}

void ResultView::mouseMoveEvent(QMouseEvent *event)
{
    trackPointer(event->position());
}

void ResultView::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // A press only marks Clicked for the pressed colour; the click itself is decided on release.
    m_mouseState |= ResultViewMouseStateFlag::Clicked;
    update();
}

void ResultView::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    // Space, Return or Enter with no modifier acts as a click; any other key goes on to QWidget,
    // which passes it to the parent.
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        if (m_delegate)
            m_delegate->resultViewClicked(this);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ResultView::focusInEvent(QFocusEvent *event)
{
    // Repaints to show or drop the box and outline that focus draws.
    update();
    QWidget::focusInEvent(event);
}

void ResultView::focusOutEvent(QFocusEvent *event)
{
    update();
    QWidget::focusOutEvent(event);
}

void ResultView::mouseReleaseEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton)
        return;
    // Clicked is cleared on every left release; it counts as a click only if the pointer is still
    // over the text, so pressing and then moving off cancels it.
    m_mouseState &= ~ResultViewMouseState(ResultViewMouseStateFlag::Clicked);
    const bool over = m_mouseState.testFlag(ResultViewMouseStateFlag::Over);
    if (over && m_delegate)
        m_delegate->resultViewClicked(this);
    update();
}

} // namespace zaltview
