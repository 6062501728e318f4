// The line between the text and the results column: where it stands, when it hides, and its drag.
#include "Calculator/ResultsSeparator.h"

#include "ZaltView/TextView.h"

#include <algorithm>
#include <cmath>

namespace zaltview {

ResultsSeparator::ResultsSeparator(TextView *textView, std::function<void(qreal)> resize,
                                   std::function<bool()> clipped)
    : m_textView(textView), m_view(new SeparatorView(textView)), m_resize(std::move(resize)),
      m_clipped(std::move(clipped))
{
    m_view->setLineWidth(1);
    m_view->setDelegate(this);
    m_view->show();
}

ResultsSeparator::~ResultsSeparator()
{
    // The view is the text view's child and may outlive this.
    m_view->setDelegate(nullptr);
}

void ResultsSeparator::setAutohide(bool autohide)
{
    if (autohide == m_autohide)
        return;
    m_autohide = autohide;
    m_view->setAutoHide(autohide);
    if (!autohide)
        m_view->animateAlphaValue(1);
    else if (!m_view->mouseOver())
        m_view->animateAlphaValue(0);
    update();
}

void ResultsSeparator::setTracking(bool enabled)
{
    m_view->setTrackingEnabled(enabled);
    m_view->updateTrackingAreas();
}

void ResultsSeparator::place(qreal columnWidth)
{
    const qreal x = std::round(m_textView->width() - columnWidth - 5);
    m_view->setGeometry(int(x), 0, 10, m_textView->height());
    m_view->raise();
}

qreal ResultsSeparator::boundedWidth(qreal columnWidth, qreal viewWidth) const
{
    if (!m_boundsCheckEnabled)
        return columnWidth;
    return std::max(std::min(columnWidth, viewWidth * 0.5), viewWidth / 3);
}

void ResultsSeparator::update()
{
    if (!m_autohide)
        return;
    // A clipped result needs the line to show where the column begins.
    const bool clipped = m_clipped();
    m_view->setAutoHide(!clipped);
    if (clipped)
        m_view->animateAlphaValue(1);
    else if (!m_view->mouseOver())
        m_view->animateAlphaValue(0);
}

void ResultsSeparator::separatorViewDidMouseEnter(SeparatorView *)
{
    m_textView->setMouseEventsEnabled(false);
}

void ResultsSeparator::separatorViewDidMouseExit(SeparatorView *)
{
    m_textView->setMouseEventsEnabled(true);
}

void ResultsSeparator::separatorViewDidStartDrag(SeparatorView *)
{
    m_textView->setEditsStopped(TextView::EditStop::SeparatorDrag, true);
}

void ResultsSeparator::separatorViewDidDrag(SeparatorView *separator, QPointF point)
{
    m_resize(boundedWidth(m_textView->width() - (separator->width() * 0.5 + point.x()), m_textView->width()));
}

void ResultsSeparator::separatorViewDidEndDrag(SeparatorView *)
{
    // Editable and selectable again, also where the owner had made it neither.
    m_textView->setEditsStopped(TextView::EditStop::SeparatorDrag, false);
    m_textView->setEditsStopped(TextView::EditStop::NotEditable, false);
    update();
}

} // namespace zaltview
