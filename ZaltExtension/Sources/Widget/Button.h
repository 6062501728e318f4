#pragma once

#include <QColor>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <functional>

namespace zaltextension {

// The widget's flat push button: a rounded rectangle filled with one colour and a centred one-line
// title. It runs its action when the left mouse button goes down on it; it has no pressed, hover or
// disabled look and does not wait for the release. From the keyboard it takes the focus by Tab (or
// by Ctrl+Tab from the text), shows it with a ring in its title's colour, and runs its action on
// Space or Return.
//
// The title's font is the widget's font (QWidget::font), by default the medium weight of
// "Helvetica Neue" at 13 logical pixels (the application's general font where that family is not
// installed). Changing the title, the font or the padding changes the natural size; changing a
// colour or the corner radius redraws. Main thread only.
class Button : public QWidget {
    Q_OBJECT
    Q_PROPERTY(QString text READ text WRITE setText)
    Q_PROPERTY(QColor textColor READ textColor WRITE setTextColor)
    Q_PROPERTY(QColor backgroundColor READ backgroundColor WRITE setBackgroundColor)
    Q_PROPERTY(qreal cornerRadius READ cornerRadius WRITE setCornerRadius)

public:
    explicit Button(QWidget *parent = nullptr);

    // The title ("Button" by default).
    const QString &text() const { return m_text; }
    void setText(const QString &text);
    // White by default.
    const QColor &textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    // Black by default; a transparent colour leaves only the title drawn.
    const QColor &backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    // 4 by default, the same in x and y.
    qreal cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(qreal radius);
    // Space added on each side of the title for the natural size (5 by 3 by default); it plays no
    // part in drawing.
    QSizeF padding() const { return m_padding; }
    void setPadding(QSizeF padding);
    // Run on every press of the left mouse button; none by default (a press then does nothing).
    const std::function<void()> &actionBlock() const { return m_actionBlock; }
    void setActionBlock(std::function<void()> action) { m_actionBlock = std::move(action); }

    // The title's measured size plus twice the padding in each direction.
    QSizeF intrinsicContentSize() const;
    // intrinsicContentSize() rounded up to whole pixels.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // The default title font.
    static QFont defaultFont();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void runAction();

    QString m_text;
    QColor m_textColor;
    QColor m_backgroundColor;
    qreal m_cornerRadius = 4;
    QSizeF m_padding{5, 3};
    std::function<void()> m_actionBlock;
};

} // namespace zaltextension
