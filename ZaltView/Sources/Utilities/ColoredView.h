#pragma once

#include <QColor>
#include <QWidget>

namespace zaltview {

// A view that fills itself with one colour (white until set). Main thread only.
class ColoredView : public QWidget {
    Q_OBJECT
public:
    explicit ColoredView(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color = Qt::white;
};

// A view that draws nothing and takes no input: a placeholder in a view hierarchy.
class TransparentView : public QWidget {
    Q_OBJECT
public:
    explicit TransparentView(QWidget *parent = nullptr);
};

} // namespace zaltview
