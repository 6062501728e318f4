// A scroll bar that floats over the editor's right edge instead of taking width from it.
#include "Editor/OverlayScrollBar.h"

namespace zaltview {

namespace {
constexpr int idleMilliseconds = 1000;
} // namespace

OverlayScrollBar::OverlayScrollBar(QScrollBar *mirrored, QWidget *parent)
    : QScrollBar(Qt::Vertical, parent), m_mirrored(mirrored)
{
    // Translucent, so the content under the scroller shows through the track around the knob.
    setAttribute(Qt::WA_TranslucentBackground);
    setKnobStyle(ScrollerKnobStyle::Default);
    m_hideTimer.setSingleShot(true);
    m_hideTimer.setInterval(idleMilliseconds);
    // On timeout the scroller hides only if the pointer is off it and the knob is not being
    // dragged; otherwise it stays until leaveEvent() restarts the timer.
    connect(&m_hideTimer, &QTimer::timeout, this, [this] {
        if (!m_hovered && !isSliderDown())
            hide();
    });
    connect(mirrored, &QScrollBar::rangeChanged, this, [this] { mirror(); });
    // Any scroll of the area, by wheel or keys too, copies its value here and flashes the
    // scroller. The value checks here and below stop the two bars from setting each other in turn.
    connect(mirrored, &QScrollBar::valueChanged, this, [this](int value) {
        if (value != this->value())
            setValue(value);
        flash();
    });
    connect(this, &QScrollBar::valueChanged, mirrored, [this](int value) {
        if (m_mirrored && m_mirrored->value() != value)
            m_mirrored->setValue(value);
    });
    mirror();
    // Starts in step with the area's bar, but hidden until the first scroll.
    hide();
}

void OverlayScrollBar::mirror()
{
    if (!m_mirrored)
        return;
    setRange(m_mirrored->minimum(), m_mirrored->maximum());
    setPageStep(m_mirrored->pageStep());
    setSingleStep(m_mirrored->singleStep());
    setValue(m_mirrored->value());
    if (maximum() <= minimum())
        hide();
}

void OverlayScrollBar::place(const QRect &viewportGeometry)
{
    // right() is inclusive: for a viewport at x 0 and 800 wide, right() is 799, so the scroller
    // covers x 790 to 799.
    setGeometry(viewportGeometry.right() + 1 - thickness, viewportGeometry.top(), thickness,
                viewportGeometry.height());
    raise();
}

void OverlayScrollBar::setKnobStyle(ScrollerKnobStyle style)
{
    const char *knob = style == ScrollerKnobStyle::Light ? "rgba(255, 255, 255, 120)" : "rgba(0, 0, 0, 100)";
    // The style sheet's width matches `thickness`; zero-height add-line and sub-line remove the
    // arrow buttons.
    setStyleSheet(
        QStringLiteral("QScrollBar:vertical { background: transparent; width: %1px; margin: 2px; }"
                       "QScrollBar::handle:vertical { background: %2; border-radius: 3px;"
                       " min-height: 20px; }"
                       "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0px; }"
                       "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical {"
                       " background: transparent; }")
            .arg(thickness)
            .arg(QLatin1String(knob)));
}

void OverlayScrollBar::flash()
{
    if (maximum() <= minimum())
        return;
    show();
    raise();
    // Restarting the timer on each scroll keeps the scroller shown while scrolling goes on.
    m_hideTimer.start();
}

void OverlayScrollBar::enterEvent(QEnterEvent *event)
{
    m_hovered = true;
    QScrollBar::enterEvent(event);
}

void OverlayScrollBar::leaveEvent(QEvent *event)
{
    m_hovered = false;
    m_hideTimer.start();
    QScrollBar::leaveEvent(event);
}

} // namespace zaltview
