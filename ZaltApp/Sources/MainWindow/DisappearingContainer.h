#pragma once

#include <QWidget>

#include <chrono>

namespace zaltapp {

// A plain container that is fully opaque while the pointer is over it (or over one of its children)
// and fades to `inactiveAlpha` when the pointer leaves it, while the application is active. Only the
// container's own alpha changes; its children fade with it. The main window's bars are containers
// with `inactiveAlpha` 1, so they never fade. Main thread only.
class DisappearingContainer : public QWidget {
    Q_OBJECT

public:
    // A container with an empty frame, for an owner that places it; it starts fully opaque.
    explicit DisappearingContainer(QWidget *parent = nullptr);
    // A container at `frame` (parent coordinates), fully opaque until the pointer first leaves it.
    explicit DisappearingContainer(const QRect &frame, QWidget *parent = nullptr);

    // The alpha the container fades to when the pointer leaves it (0.5 by default). A change takes
    // effect at the pointer's next exit.
    qreal inactiveAlpha() const { return m_inactiveAlpha; }
    void setInactiveAlpha(qreal alpha) { m_inactiveAlpha = alpha; }

    // How long a fade takes (0: at once).
    std::chrono::milliseconds fadeDuration() const { return m_fadeDuration; }
    void setFadeDuration(std::chrono::milliseconds duration) { m_fadeDuration = duration; }

protected:
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;

private:
    qreal m_inactiveAlpha = 0.5;
    std::chrono::milliseconds m_fadeDuration;
};

} // namespace zaltapp
