#include "ViewAlpha.h"

#include <QGraphicsOpacityEffect>
#include <QPropertyAnimation>

#include <algorithm>

namespace zaltapp {

namespace {

const QString effectName = QStringLiteral("zaltAlphaEffect");
const QString fadeName = QStringLiteral("zaltAlphaFade");

// The widget's opacity effect when it has the one made here (another graphics effect is left alone).
QGraphicsOpacityEffect *alphaEffect(const QWidget *widget)
{
    auto *effect = qobject_cast<QGraphicsOpacityEffect *>(widget->graphicsEffect());
    return effect && effect->objectName() == effectName ? effect : nullptr;
}

QPropertyAnimation *runningFade(const QWidget *widget)
{
    QGraphicsOpacityEffect *effect = alphaEffect(widget);
    if (!effect)
        return nullptr;
    // Stopped fades linger until their deferred deletion; only one runs.
    const auto fades = effect->findChildren<QPropertyAnimation *>(fadeName, Qt::FindDirectChildrenOnly);
    for (QPropertyAnimation *fade : fades) {
        if (fade->state() == QAbstractAnimation::Running)
            return fade;
    }
    return nullptr;
}

void stopFade(const QWidget *widget)
{
    if (QPropertyAnimation *fade = runningFade(widget))
        fade->stop(); // deletes itself once stopped
}

// An opacity effect renders the widget through an off-screen pixmap, so a fully opaque widget goes
// without one; it is made the first time the widget becomes translucent.
QGraphicsOpacityEffect *ensureEffect(QWidget *widget)
{
    if (QGraphicsOpacityEffect *effect = alphaEffect(widget))
        return effect;
    auto *effect = new QGraphicsOpacityEffect(widget);
    effect->setObjectName(effectName);
    effect->setOpacity(1.0);
    widget->setGraphicsEffect(effect);
    return effect;
}

void applyOpacity(QGraphicsOpacityEffect *effect, qreal alpha)
{
    effect->setOpacity(alpha);
    effect->setEnabled(alpha < 1.0);
}

} // namespace

qreal alphaValue(const QWidget *widget)
{
    const QGraphicsOpacityEffect *effect = alphaEffect(widget);
    return effect ? effect->opacity() : 1.0;
}

void setAlphaValue(QWidget *widget, qreal alpha)
{
    alpha = std::clamp<qreal>(alpha, 0, 1);
    stopFade(widget);
    if (alpha >= 1.0 && !alphaEffect(widget))
        return;
    applyOpacity(ensureEffect(widget), alpha);
}

void fadeAlphaValue(QWidget *widget, qreal alpha, std::chrono::milliseconds duration)
{
    alpha = std::clamp<qreal>(alpha, 0, 1);
    if (duration.count() <= 0) {
        setAlphaValue(widget, alpha);
        return;
    }
    const qreal start = alphaValue(widget);
    stopFade(widget);
    if (start == alpha)
        return;
    QGraphicsOpacityEffect *effect = ensureEffect(widget);
    effect->setEnabled(true);
    auto *fade = new QPropertyAnimation(effect, "opacity", effect);
    fade->setObjectName(fadeName);
    fade->setStartValue(start);
    fade->setEndValue(alpha);
    fade->setDuration(int(duration.count()));
    QObject::connect(fade, &QPropertyAnimation::finished, effect,
                     [effect, alpha] { applyOpacity(effect, alpha); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}

qreal targetAlphaValue(const QWidget *widget)
{
    if (const QPropertyAnimation *fade = runningFade(widget))
        return fade->endValue().toReal();
    return alphaValue(widget);
}

} // namespace zaltapp
