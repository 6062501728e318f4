/*
 * Hides the line edit's own caret through a proxy style that gives it zero width, then paints a
 * one-pixel caret of its own after the line edit has painted, in the chosen colour. A timer flips
 * the blink phase at half the desktop's flash time. Cursor moves, text changes and focus-in
 * restart the blink in its visible phase; focus-out and disabling stop it. Selection colours are
 * written into both the Active and the Inactive palette groups, and are written again whenever the
 * text or selection colour changes, because the highlighted-text colour copies the text colour.
 */
#include "Controls/TextFieldWithCustomizableCaret.h"

#include <QGuiApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleHints>

namespace zaltview {

namespace {

// Lets the line edit draw everything but its caret, which the field draws itself in its own colour
// (the line edit would draw it in the text colour).
class CaretlessStyle final : public QProxyStyle {
public:
    // A zero width makes QLineEdit's own caret draw nothing; every other metric is passed on to
    // the base style.
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

// The line edit's cursor rectangle reaches this far left of the caret position.
constexpr int cursorRectLeftReach = 5;

} // namespace

TextFieldWithCustomizableCaret::TextFieldWithCustomizableCaret(QWidget *parent)
    : QLineEdit(parent), m_insertionPointColor(Qt::black), m_selectionBackgroundColor(Qt::blue)
{
    // The style is parented to the field so that it is deleted with it, since setStyle does not
    // take ownership.
    auto *style = new CaretlessStyle;
    style->setParent(this);
    setStyle(style);

    // Each timeout flips the phase and repaints; paintEvent reads the phase through isCaretShown.
    connect(&m_blinkTimer, &QTimer::timeout, this, [this] {
        m_caretPhaseOn = !m_caretPhaseOn;
        update();
    });
    connect(this, &QLineEdit::cursorPositionChanged, this, &TextFieldWithCustomizableCaret::restartBlink);
    connect(this, &QLineEdit::textChanged, this, &TextFieldWithCustomizableCaret::restartBlink);
    // The caret's visibility depends on whether text is selected, so a selection change repaints
    // to hide or show it.
    connect(this, &QLineEdit::selectionChanged, this, qOverload<>(&QWidget::update));
    // Run once here so that the selection looks right before any setter is called.
    applySelectionColors();
}

void TextFieldWithCustomizableCaret::setInsertionPointColor(const QColor &color)
{
    m_insertionPointColor = color;
    update();
}

void TextFieldWithCustomizableCaret::setSelectionBackgroundColor(const QColor &color)
{
    m_selectionBackgroundColor = color;
    applySelectionColors();
}

void TextFieldWithCustomizableCaret::setPlaceholder(const QString &text, const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::PlaceholderText, color);
    setPalette(colors);
    setPlaceholderText(text);
}

QColor TextFieldWithCustomizableCaret::placeholderColor() const
{
    return palette().color(QPalette::PlaceholderText);
}

QColor TextFieldWithCustomizableCaret::textColor() const
{
    return palette().color(QPalette::Text);
}

void TextFieldWithCustomizableCaret::setTextColor(const QColor &color)
{
    QPalette colors = palette();
    colors.setColor(QPalette::Text, color);
    setPalette(colors);
    // HighlightedText is a copy of Text, so it must be copied again after Text changes.
    applySelectionColors();
}

bool TextFieldWithCustomizableCaret::isCaretShown() const
{
    return hasFocus() && !isReadOnly() && !hasSelectedText() && m_caretPhaseOn;
}

void TextFieldWithCustomizableCaret::applySelectionColors()
{
    // Selected text keeps the text colour; only its background is the chosen one. Both colour groups,
    // so that the selection looks the same whether or not the window is active.
    QPalette colors = palette();
    for (const auto group : {QPalette::Active, QPalette::Inactive}) {
        colors.setColor(group, QPalette::Highlight, m_selectionBackgroundColor);
        colors.setColor(group, QPalette::HighlightedText, colors.color(group, QPalette::Text));
    }
    setPalette(colors);
}

void TextFieldWithCustomizableCaret::restartBlink()
{
    // Restarting in the visible phase shows the caret at once after each move or keystroke. A
    // flash time of 1000 ms toggles every 500 ms; zero or less stops the timer, leaving the caret
    // steadily on while the field has the focus.
    m_caretPhaseOn = true;
    const int flashTime = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasFocus() && flashTime > 0)
        m_blinkTimer.start(flashTime / 2);
    else
        m_blinkTimer.stop();
    update();
}

void TextFieldWithCustomizableCaret::paintEvent(QPaintEvent *event)
{
    QLineEdit::paintEvent(event);
    if (!isCaretShown())
        return;
    // The cursor rectangle starts to the left of the caret. For a rectangle at x = 20 that is 18
    // tall, the caret is the column at x = 25, 1 wide and 17 tall; the height is floored at 0.
    const QRect around = cursorRect();
    QPainter painter(this);
    painter.fillRect(
        QRectF(around.x() + cursorRectLeftReach, around.y(), 1.0, std::max(0, around.height() - 1)),
        m_insertionPointColor);
}

void TextFieldWithCustomizableCaret::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    restartBlink();
}

void TextFieldWithCustomizableCaret::focusOutEvent(QFocusEvent *event)
{
    QLineEdit::focusOutEvent(event);
    m_blinkTimer.stop();
    // The phase is cleared here; focus-in turns it back on through restartBlink.
    m_caretPhaseOn = false;
    update();
}

void TextFieldWithCustomizableCaret::changeEvent(QEvent *event)
{
    QLineEdit::changeEvent(event);
    // Disabling stops the blink without a repaint here; enabling again does not restart it until
    // the next focus or cursor change.
    if (event->type() == QEvent::EnabledChange && !isEnabled()) {
        m_blinkTimer.stop();
        m_caretPhaseOn = false;
    }
}

} // namespace zaltview
