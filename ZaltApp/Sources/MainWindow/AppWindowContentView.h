#pragma once

#include <QColor>
#include <QWidget>

namespace zaltapp {

// The main window's content view. It paints the window's visible background: a rounded rectangle
// over its whole rectangle, filled with `backgroundColor`; outside the rounded corners it paints
// nothing, so that a translucent window shows what lies behind it there. Main thread only.
class AppWindowContentView : public QWidget {
    Q_OBJECT

public:
    // `frame` in the parent's coordinates (the window's when the view is its content); `cornerRadius`
    // in logical pixels, the same in x and y.
    AppWindowContentView(const QRect &frame, qreal cornerRadius, QWidget *parent = nullptr);

    // Red until the owner sets the real colour. Setting only stores: the owner asks for a repaint.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color) { m_backgroundColor = color; }
    qreal cornerRadius() const { return m_cornerRadius; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_backgroundColor = Qt::red;
    const qreal m_cornerRadius;
};

} // namespace zaltapp
