// The line between the text and the results column: where it stands, when it hides, and its drag.
#pragma once

#include "ZaltView/SeparatorView.h"

#include <functional>

namespace zaltview {

class TextView;

// Owns the separator view (a child of the text view) and is its delegate. While the pointer is over
// it the text takes no mouse events, and while it is dragged no edits; a drag asks for the column
// width it reaches, kept within bounds (boundedWidth()). It hides while nothing needs it (autohide):
// shown while hovered or while a result on screen is clipped. Main thread only.
class ResultsSeparator final : private SeparatorViewDelegate {
public:
    // `resize` takes the column width a drag reaches; `clipped` says whether a result on screen is
    // clipped. The text view must outlive this.
    ResultsSeparator(TextView *textView, std::function<void(qreal)> resize, std::function<bool()> clipped);
    ~ResultsSeparator() override;
    ResultsSeparator(const ResultsSeparator &) = delete;
    ResultsSeparator &operator=(const ResultsSeparator &) = delete;

    SeparatorView *view() const { return m_view; }
    // When true it shows only while hovered or while some result is clipped.
    bool autohide() const { return m_autohide; }
    void setAutohide(bool autohide);
    // When true the column stays between a third and a half of the view's width.
    bool boundsCheckEnabled() const { return m_boundsCheckEnabled; }
    void setBoundsCheckEnabled(bool enabled) { m_boundsCheckEnabled = enabled; }
    // Whether the pointer can hover and drag it.
    void setTracking(bool enabled);
    // Stands at the left edge of a column `columnWidth` wide, the height of the text view.
    void place(qreal columnWidth);
    // `columnWidth` within bounds for a view `viewWidth` wide (unchanged without the bounds check).
    qreal boundedWidth(qreal columnWidth, qreal viewWidth) const;
    // Shows or hides it for the results on screen now.
    void update();

private:
    void separatorViewDidMouseEnter(SeparatorView *separator) override;
    void separatorViewDidMouseExit(SeparatorView *separator) override;
    void separatorViewDidStartDrag(SeparatorView *separator) override;
    void separatorViewDidDrag(SeparatorView *separator, QPointF point) override;
    void separatorViewDidEndDrag(SeparatorView *separator) override;

    TextView *m_textView;
    SeparatorView *m_view;
    std::function<void(qreal)> m_resize;
    std::function<bool()> m_clipped;
    bool m_autohide = true;
    bool m_boundsCheckEnabled = true;
};

} // namespace zaltview
