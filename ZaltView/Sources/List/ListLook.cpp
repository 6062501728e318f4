/*
 * Helpers behind the list's look: parsing hex colours, rendering SVG images from Qt resources and
 * caching them, recolouring those images, and building the list font and its translated strings.
 * image renders each name and size once per device pixel ratio and keeps the result in a
 * function-local cache; tinted then recolours such an image without touching its alpha.
 */
#include "List/ListLook.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QPainter>
#include <QSvgRenderer>

#include <cmath>

namespace zaltview::listlook {

QColor hexColor(QStringView rgbHex)
{
    if (rgbHex.startsWith(u'#'))
        rgbHex = rgbHex.mid(1);
    bool ok = false;
    // Only exactly six digits are parsed, so "#E7E7E7" gives 0xE7E7E7 and the OR with a full alpha
    // byte makes it opaque; three or eight digits leave ok false and yield black.
    const uint value = rgbHex.size() == 6 ? rgbHex.toUInt(&ok, 16) : 0;
    return ok ? QColor::fromRgb(QRgb(0xFF000000u | value)) : QColor(Qt::black);
}

QColor highlightedTitleColor(bool dark)
{
    return hexColor(dark ? u"BFBFBF" : u"000000");
}

QImage image(const QString &name, QSize logicalSize)
{
    if (logicalSize.isEmpty())
        return {};
    // The ratio never drops below 2: on a 1x screen a 14x14 image is drawn at 28x28 pixels and
    // marked with ratio 2, so it still paints at 14x14 logical.
    const qreal ratio = std::max<qreal>(2.0, qApp ? qApp->devicePixelRatio() : 1.0);
    const QString key = name + u'@' + QString::number(logicalSize.width()) + u'x' +
                        QString::number(logicalSize.height()) + u'@' + QString::number(ratio);
    static QHash<QString, QImage> cache;
    if (const auto found = cache.constFind(key); found != cache.constEnd())
        return *found;

    QImage result;
    QSvgRenderer renderer(QStringLiteral(":/ZaltView/images/%1.svg").arg(name));
    if (renderer.isValid()) {
        const QSize pixels(int(std::ceil(logicalSize.width() * ratio)),
                           int(std::ceil(logicalSize.height() * ratio)));
        result = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        result.fill(Qt::transparent);
        QPainter painter(&result);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        painter.end();
        result.setDevicePixelRatio(ratio);
    }
    // A name without a valid SVG caches a null image too, so the missing resource is not looked up
    // again.
    cache.insert(key, result);
    return result;
}

QImage tinted(const QImage &source, const QColor &color)
{
    if (source.isNull())
        return {};
    QImage result = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    QPainter painter(&result);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // Because of the image's device pixel ratio the painter works in logical coordinates, so the
    // logical size covers every pixel; SourceIn keeps each pixel's alpha and takes the colour.
    painter.fillRect(QRectF(QPointF(0, 0), result.deviceIndependentSize()), color);
    painter.end();
    return result;
}

QFont font(int pixelSize, QFont::Weight weight)
{
    QFont result;
    result.setFamilies({QStringLiteral("Helvetica Neue"), QStringLiteral("Helvetica"),
                        QStringLiteral("Arial"), QStringLiteral("Liberation Sans"),
                        QStringLiteral("DejaVu Sans")});
    result.setStyleHint(QFont::SansSerif);
    result.setPixelSize(pixelSize);
    result.setWeight(weight);
    return result;
}

QString searchPlaceholder()
{
    return QCoreApplication::translate("ZaltView", "Search",
                                       "Placeholder for the search field in notes list");
}

QString emptyListMessage()
{
    return QCoreApplication::translate("ZaltView", "All your calculations will appear here",
                                       "Message on empty list");
}

} // namespace zaltview::listlook
