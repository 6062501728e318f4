/*
 * Loads the program's images from SVG resources as icons drawn afresh at whatever size is asked.
 * It does this through an icon engine whose copies share one parsed renderer.
 */
#include "AppImages.h"

#include "AppLog.h"

#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QSvgRenderer>

#include <memory>

namespace zaltapp {

namespace {

QString resourcePath(const QString &name)
{
    return QStringLiteral(":/images/%1.svg").arg(name);
}

// Draws one SVG at any size; copies share the parsed drawing.
class SvgImageEngine final : public QIconEngine {
public:
    explicit SvgImageEngine(std::shared_ptr<QSvgRenderer> renderer) : m_renderer(std::move(renderer)) {}

    void paint(QPainter *painter, const QRect &rect, QIcon::Mode, QIcon::State) override
    {
        m_renderer->render(painter, QRectF(rect));
    }

    QPixmap pixmap(const QSize &size, QIcon::Mode mode, QIcon::State state) override
    {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize &size, QIcon::Mode mode, QIcon::State state, qreal scale) override
    {
        // The image has size times scale pixels and a matching device pixel ratio, so painting in
        // logical coordinates fills it: 16×16 at scale 2 gives a 32×32 image drawn into a 16×16
        // rect.
        QImage image(size * scale, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        image.setDevicePixelRatio(scale);
        {
            // The painter lives in its own scope, so it has finished with the image before
            // fromImage takes it.
            QPainter painter(&image);
            paint(&painter, QRect(QPoint(), size), mode, state);
        }
        return QPixmap::fromImage(std::move(image));
    }

    // A scalable drawing fits any size, so the size asked is the size given.
    QSize actualSize(const QSize &size, QIcon::Mode, QIcon::State) override { return size; }

    QList<QSize> availableSizes(QIcon::Mode, QIcon::State) override { return {m_renderer->defaultSize()}; }

    QString key() const override { return QStringLiteral("zalt-svg"); }

    QIconEngine *clone() const override { return new SvgImageEngine(m_renderer); }

private:
    std::shared_ptr<QSvgRenderer> m_renderer;
};

} // namespace

QIcon appImage(const QString &name)
{
    auto renderer = std::make_shared<QSvgRenderer>(resourcePath(name));
    // A missing or unreadable resource gives a null icon after a warning.
    if (!renderer->isValid()) {
        qCWarning(lcApp).noquote() << "Missing image" << name;
        return {};
    }
    return QIcon(new SvgImageEngine(std::move(renderer)));
}

} // namespace zaltapp
