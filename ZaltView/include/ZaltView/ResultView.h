#pragma once

#include <QCache>
#include <QColor>
#include <QFlags>
#include <QFont>
#include <QSizeF>
#include <QWidget>

#include <memory>
#include <optional>

namespace zaltview {

class ResultView;

// Receives the hover and click reports of a ResultView. Not owned by the view: it must outlive the
// views it is set on, or be cleared from them first. Main thread.
class ResultViewDelegate {
public:
    virtual ~ResultViewDelegate() = default;
    // The mouse button came up while the pointer was over the text.
    virtual void resultViewClicked(ResultView *view) = 0;
    // The pointer entered the text box.
    virtual void resultViewMouseEnter(ResultView *view) = 0;
    // The pointer left the text box.
    virtual void resultViewMouseExit(ResultView *view) = 0;
};

// Measured text sizes keyed by text alone; valid for one font. Shared by the views of one column.
using TextSizeCache = QCache<QString, QSizeF>;

// The hover and press state of a ResultView.
enum class ResultViewMouseStateFlag {
    Over = 2,    // the pointer is inside the text box
    Clicked = 4, // the button went down on the view and has not come up yet
};
Q_DECLARE_FLAGS(ResultViewMouseState, ResultViewMouseStateFlag)

// One result: a single line of text drawn on a given baseline. Over the text it shows a pointing hand,
// draws the text in a second colour on a rounded background, uses a third background while the
// button is held, and reports entering, leaving and clicks to its delegate. It puts nothing on the
// clipboard: the delegate decides what a click does.
//
// It takes no keyboard focus unless its owner gives it a focus policy; focused, it shows the hover
// look, and Space or Return reports a click.
//
// Coordinates are the widget's own (y grows downward). The owner usually sizes the view to
// `intrinsicContentSize()` and places it; the text then starts `padding().width()` from the left edge.
// Main thread only.
class ResultView : public QWidget {
    Q_OBJECT
public:
    explicit ResultView(QWidget *parent = nullptr);
    ~ResultView() override;

    ResultViewDelegate *delegate() const { return m_delegate; }
    void setDelegate(ResultViewDelegate *delegate) { m_delegate = delegate; }

    // Font of the text (system font of 12 pixels by default). A different font invalidates the
    // natural size and redraws; the text-size cache is not emptied.
    const QFont &textFont() const { return m_font; }
    void setTextFont(const QFont &font);
    // Space added on each side of the text to give the natural size (10 by 4 by default).
    QSizeF padding() const { return m_padding; }
    void setPadding(QSizeF padding);
    // y of the text's baseline in the view's coordinates.
    qreal baselineY() const { return m_baselineY; }
    void setBaselineY(qreal y);
    // When not null, everything the view draws is clipped to this rectangle (view coordinates).
    QRectF clipRect() const { return m_clipRect; }
    void setClipRect(const QRectF &rect);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor &color);
    // The colour the view is drawn on, its container's (white by default): an outdated text fades
    // toward it (toward the hover background over it, under the pointer) only as far as it still
    // reads at 3:1 there.
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor &color);
    // Whether the text is a result of an earlier text, kept until the current one comes: drawn
    // faded, so that it does not read as the line's result. False by default.
    bool isOutdated() const { return m_outdated; }
    void setOutdated(bool outdated);
    QColor overTextColor() const { return m_overTextColor; }
    void setOverTextColor(const QColor &color);
    QColor overBackgroundColor() const { return m_overBackgroundColor; }
    void setOverBackgroundColor(const QColor &color);
    QColor clickedBackgroundColor() const { return m_clickedBackgroundColor; }
    void setClickedBackgroundColor(const QColor &color);
    // How far the rounded background reaches beyond the text box on each side (6 by 1 by default).
    QSizeF overBackgroundPadding() const { return m_overBackgroundPadding; }
    void setOverBackgroundPadding(QSizeF padding);
    qreal overBackgroundRadius() const { return m_overBackgroundRadius; }
    void setOverBackgroundRadius(qreal radius);
    // The result shown; absent is measured and drawn as the empty string. A changed text empties the
    // hover state, invalidates the natural size and redraws; the same text again does nothing.
    const std::optional<QString> &text() const { return m_text; }
    void setText(std::optional<QString> text);
    // Drawn in place of text() when the owner has no room for all of it: a shorter form of the same
    // result, or an elided text; none draws text(). A new text() drops it. Sizes and the hover box
    // follow what is drawn; a click still reports the view, whose text() is the whole result.
    const std::optional<QString> &shownText() const { return m_shownText; }
    void setShownText(std::optional<QString> text);
    // Stored for the owner; never drawn or measured.
    const std::optional<QString> &prefix() const { return m_prefix; }
    void setPrefix(std::optional<QString> prefix) { m_prefix = std::move(prefix); }
    // Sizes measured with this view's font; the owner may share one cache between views of one font
    // and must empty it when it changes their font.
    const std::shared_ptr<TextSizeCache> &textSizeCache() const { return m_textSizeCache; }
    void setTextSizeCache(std::shared_ptr<TextSizeCache> cache);

    ResultViewMouseState mouseState() const { return m_mouseState; }

    // Invalidates the natural size (no redraw).
    void invalidateSize();
    // The size of the text drawn (shownText(), else text()) in the view's font.
    QSizeF textSize() const;
    // The size of `text` in the view's font, from the cache when it holds it.
    QSizeF measure(const QString &text) const;
    // `textSize()` grown by twice the padding in each direction.
    QSizeF intrinsicContentSize() const;
    QSize sizeHint() const override;
    // True when the view shows less than its whole text: clipped, or drawing a shorter text instead.
    bool isClipped() const { return !m_clipRect.isNull() || m_shownText.has_value(); }
    // Drops a hover or press look that the pointer left without a leave event (the content scrolled
    // under a resting pointer): when the pointer is outside the view, the state empties and the view
    // redraws, and a hover that ends is told to the delegate as a mouse exit (as a new text ends it).
    // A hidden view keeps its state.
    void resetState();
    // Ends the hover and press look whatever the pointer does, telling the delegate of a hover that
    // ends: for the owner to call before it hides the view or lets it go, where no leave follows.
    void endHover();
    // The text box grown by `padding` on each side, centred horizontally in the view and vertically
    // on the middle of the capital letters of the baseline's line.
    QRectF rectAroundTextWithPadding(QSizeF padding) const;

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void enterEvent(QEnterEvent *event) override;
    void leaveEvent(QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;

private:
    // The pointer entered or left the bare text box.
    void textBoxEntered();
    void textBoxExited();
    void trackPointer(QPointF position);
    // `color` as an outdated text shows it on `fill` (transparent: none) over backgroundColor().
    QColor fadedColor(const QColor &color, const QColor &fill) const;

    ResultViewDelegate *m_delegate = nullptr;
    QFont m_font;
    QSizeF m_padding{10, 4};
    qreal m_baselineY = 0;
    QRectF m_clipRect;
    QColor m_textColor = Qt::black;
    QColor m_backgroundColor = Qt::white;
    bool m_outdated = false;
    // The last faded colour worked out, with the colour and what was behind it.
    struct Faded {
        QColor color;
        QColor behind;
        QColor faded;
    };
    mutable Faded m_faded;
    QColor m_overTextColor = Qt::gray;
    QColor m_overBackgroundColor = Qt::yellow;
    QColor m_clickedBackgroundColor = Qt::red;
    QSizeF m_overBackgroundPadding{6, 1};
    qreal m_overBackgroundRadius = 3;
    std::optional<QString> m_text;
    std::optional<QString> m_shownText;
    std::optional<QString> m_prefix;
    std::shared_ptr<TextSizeCache> m_textSizeCache;
    ResultViewMouseState m_mouseState;
};

} // namespace zaltview

Q_DECLARE_OPERATORS_FOR_FLAGS(zaltview::ResultViewMouseState)
