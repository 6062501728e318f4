#pragma once

#include <QColor>
#include <QWidget>

namespace zaltview {

// A filled circle inscribed in the view, in `color` (a green that reads at 3:1 on the light list,
// "05AB20", unless changed). Main thread only.
class ZaltListSelectedMarkView : public QWidget {
    Q_OBJECT

public:
    explicit ZaltListSelectedMarkView(QWidget *parent = nullptr);

    QColor color() const { return m_color; }
    void setColor(const QColor &color);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    QColor m_color;
};

} // namespace zaltview
