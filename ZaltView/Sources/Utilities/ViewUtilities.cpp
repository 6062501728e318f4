/*
 * Small drawing and layout helpers for the views: a sized copy of the application font, images
 * recoloured while keeping their transparency, a one-pixel focus ring, and a contents widget named
 * after its receiver and kept filling it. Pinning reparents the child, replaces any earlier pin,
 * and an event filter owned by the child re-applies the parent's rectangle after each resize.
 */
#include "ZaltView/ViewUtilities.h"

#include <QEvent>
#include <QGuiApplication>
#include <QPainter>

namespace zaltview {

QFont systemFont(qreal size)
{
    QFont font = QGuiApplication::font();
    // Rounds to whole pixels and never goes below 1, so a size of 0.4 still gives a 1-pixel font.
    font.setPixelSize(std::max(1, qRound(size)));
    return font;
}

QImage imageTintedWithColor(const QImage &image, const QColor &color)
{
    QImage tinted = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&tinted);
    // SourceAtop paints the colour only where the image already has coverage, so the shape and its
    // alpha stay and only the colour changes.
    painter.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    painter.fillRect(tinted.rect(), color);
    painter.end();
    return tinted;
}

QPixmap imageTintedWithColor(const QPixmap &pixmap, const QColor &color)
{
    QPixmap tinted = QPixmap::fromImage(imageTintedWithColor(pixmap.toImage(), color));
    // Without this a high-DPI pixmap would report a logical size scaled up by its ratio.
    tinted.setDevicePixelRatio(pixmap.devicePixelRatio());
    return tinted;
}

void drawFocusRing(QPainter &painter, const QRectF &rect, const QColor &color, qreal radius)
{
    painter.save();
    painter.setOpacity(1);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(color, 1));
    painter.setBrush(Qt::NoBrush);
    // Half a pixel in on each side puts the 1-pixel pen on pixel centres, so the ring stays crisp
    // and inside `rect`.
    painter.drawRoundedRect(rect.adjusted(0.5, 0.5, -0.5, -0.5), radius, radius);
    painter.restore();
}

QString contentsViewName(const QObject *receiver)
{
    QString name = QString::fromLatin1(receiver->metaObject()->className());
    // Drops any namespace, so "zaltview::CalculatorView" gives "CalculatorViewContents".
    const qsizetype colons = name.lastIndexOf(QLatin1String("::"));
    if (colons >= 0)
        name = name.mid(colons + 2);
    return name + QLatin1String("Contents");
}

namespace {

// Keeps one child at its parent's full rectangle: set at once and after each resize of the parent.
// Owned by the child, so it goes away with it.
class EdgePin final : public QObject {
public:
    EdgePin(QWidget *superview, QWidget *subview)
        : QObject(subview), m_superview(superview), m_subview(subview)
    {
        superview->installEventFilter(this);
        m_subview->setGeometry(superview->rect());
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == m_superview && event->type() == QEvent::Resize)
            m_subview->setGeometry(m_superview->rect());
        // Never consumes the event: the superview still handles its own resize.
        return false;
    }

private:
    QWidget *m_superview;
    QWidget *m_subview;
};

} // namespace

QWidget *loadContentsViewFromNib(QWidget *receiver, QWidget *contents, const std::optional<QString> &name)
{
    if (!receiver || !contents)
        return nullptr;
    // An explicit name wins; otherwise the name derived from the receiver's class.
    contents->setObjectName(name.value_or(contentsViewName(receiver)));
    pinSubviewToEdges(receiver, contents);
    return contents;
}

void pinSubviewToEdges(QWidget *superview, QWidget *subview)
{
    if (!superview || !subview || superview == subview)
        return;
    // Reparenting hides a widget, which is why it is shown again at the end.
    if (subview->parentWidget() != superview)
        subview->setParent(superview);
    // Removing earlier pins keeps a single filter on the geometry, so pinning twice does not stack
    // filters.
    for (EdgePin *old : subview->findChildren<EdgePin *>(Qt::FindDirectChildrenOnly))
        delete old;
    new EdgePin(superview, subview);
    subview->show();
}

} // namespace zaltview
