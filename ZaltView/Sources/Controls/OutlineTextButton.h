#pragma once

#include <QColor>
#include <QFont>
#include <QMarginsF>
#include <QSizeF>
#include <QString>
#include <QWidget>

#include <optional>

namespace zaltview {

class OutlineTextButton;

// Told of clicks of an `OutlineTextButton`, at the release of the mouse button. Main thread.
class OutlineTextButtonDelegate {
public:
    virtual ~OutlineTextButtonDelegate() = default;

    virtual void outlineTextButtonClicked(OutlineTextButton &button) = 0;
};

// A text push button drawn entirely by itself: a rounded rectangle with a fill and an outline and a
// centred one-line title, whose colours follow the pointer (normal, hovered, pressed). Its whole look
// is one value, `Style`. A press followed by a release is a click wherever the pointer is at the
// release; the button then shows its hover look until the pointer leaves.
//
// The delegate is not owned: it must outlive the button or be cleared (nullptr). Main thread only.
class OutlineTextButton : public QWidget {
    Q_OBJECT

public:
    struct Style {
        QFont font;
        QColor textColor;
        QColor hoverColor;
        QColor clickColor;
        QColor backgroundColor;
        QColor hoverBackgroundColor;
        QColor clickBackgroundColor;
        QColor outlineColor;
        QColor hoverOutlineColor;
        qreal outlineStrokeWidth = 1;
        qreal outlineOffset = 1;
        // Room between the title and the button's edges: left, top, right, bottom.
        QMarginsF padding{1, 1, 1, 1};
        qreal cornerRadius = 3;

        // A new value each time: the system font at its usual size, gray text and outline, black
        // when hovered, blue when pressed, a clear background turning yellow when hovered.
        static Style defaultStyle();
    };

    // The pointer state that selects the colours.
    enum class MouseState { None, Hover, Click };

    explicit OutlineTextButton(QWidget *parent = nullptr);

    // The title; an absent title is measured and drawn as the empty string.
    std::optional<QString> text() const { return m_text; }
    void setText(std::optional<QString> text);

    const Style &style() const { return m_style; }
    void setStyle(Style style);
    // Changes some fields of the style in place; measures the title again like `setStyle`.
    template <typename Change> void editStyle(Change &&change)
    {
        Style style = m_style;
        change(style);
        setStyle(std::move(style));
    }

    OutlineTextButtonDelegate *delegate() const { return m_delegate; }
    void setDelegate(OutlineTextButtonDelegate *delegate) { m_delegate = delegate; }

    MouseState mouseState() const { return m_mouseState; }

    struct TextAttributes {
        QColor foregroundColor;
        QFont font;
    };
    // The title's colour for the current state and the style's font.
    TextAttributes textAttributes() const;
    // Measures the title (the empty string measures 0 by 0), then asks for a new layout and a redraw.
    void updateTextSize();
    // The title's size as last measured.
    QSizeF textSize() const { return m_textSize; }

    // The title's size plus the padding; the outline is not counted.
    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setMouseState(MouseState state);

    std::optional<QString> m_text;
    Style m_style;
    OutlineTextButtonDelegate *m_delegate = nullptr;
    MouseState m_mouseState = MouseState::None;
    QSizeF m_textSize{0, 0};
};

} // namespace zaltview
