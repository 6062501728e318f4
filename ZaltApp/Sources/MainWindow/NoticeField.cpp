#include "NoticeField.h"

#include "ZaltView/ViewUtilities.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace zaltapp {

namespace {

constexpr int padding = 6;
constexpr qreal focusRingInset = 1;
constexpr qreal focusRingRadius = 3;

} // namespace

NoticeField::NoticeField(QWidget *parent) : QLabel(parent)
{
    setWordWrap(true);
    setMargin(padding);
    setAutoFillBackground(true);
    setTextFormat(Qt::PlainText);
    setTextInteractionFlags(Qt::TextSelectableByMouse);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
}

void NoticeField::setColors(const QColor &text, const QColor &background)
{
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText, text);
    colors.setColor(QPalette::Text, text);
    colors.setColor(QPalette::Window, background);
    // Selected text the other way round, so that it reads as well as the rest.
    colors.setColor(QPalette::Highlight, text);
    colors.setColor(QPalette::HighlightedText, background);
    setPalette(colors);
}

void NoticeField::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // A drag that selected text is not a click.
    if (event->button() == Qt::LeftButton && !hasSelectedText())
        emit clicked();
}

void NoticeField::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    if (event->modifiers() == Qt::NoModifier &&
        (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter)) {
        emit clicked();
        return;
    }
    QLabel::keyPressEvent(event);
}

void NoticeField::paintEvent(QPaintEvent *event)
{
    QLabel::paintEvent(event);
    if (!hasFocus())
        return;
    // In the text's colour, which reads on the band.
    QPainter painter(this);
    zaltview::drawFocusRing(
        painter, QRectF(rect()).adjusted(focusRingInset, focusRingInset, -focusRingInset, -focusRingInset),
        palette().color(QPalette::WindowText), focusRingRadius);
}

} // namespace zaltapp
