#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPixmap>
#include <QRectF>
#include <QString>
#include <QWidget>

#include <optional>

class QPainter;

// Small helpers of the view library. They hold no state. Main thread (they touch widgets and fonts).
namespace zaltview {

// The application's general font at `size` logical pixels (rounded to whole pixels).
QFont systemFont(qreal size);

// A copy of `image` painted over with `color` wherever it is not transparent, keeping its alpha:
// the image's silhouette in that colour, at the same size. The argument is not changed.
QImage imageTintedWithColor(const QImage &image, const QColor &color);
QPixmap imageTintedWithColor(const QPixmap &pixmap, const QColor &color);

// A control's keyboard focus: a ring one pixel wide in `color`, lying on whole pixels just inside
// `rect`, with corners of `radius`. The painter is left as it was.
void drawFocusRing(QPainter &painter, const QRectF &rect, const QColor &color, qreal radius);

// The name of the contents view that belongs to `receiver`: its class name without namespaces,
// followed by "Contents" (a FilterView's contents are "FilterViewContents").
QString contentsViewName(const QObject *receiver);

// Installs `contents` (built by the caller in code, or by a generated form's setupUi) as the one
// contents view of `receiver`: it becomes a child of the receiver named `name` (when absent,
// `contentsViewName(receiver)`), fills the receiver's rectangle and keeps filling it when the
// receiver is resized. Returns `contents`; nullptr when it is null (nothing is installed).
QWidget *loadContentsViewFromNib(QWidget *receiver, QWidget *contents,
                                 const std::optional<QString> &name = std::nullopt);

// Makes `subview` fill `superview` from edge to edge, now and after every resize of `superview`,
// whatever layout `superview` has. `subview` becomes a child of `superview` when it is not one yet.
void pinSubviewToEdges(QWidget *superview, QWidget *subview);

} // namespace zaltview
