// The calculator view's appearance: the properties the application sets on its text view and
// results column, and the theme. Kept apart from the widgets' wiring in CalculatorView.cpp.
#include "Calculator/ResultsSeparator.h"
#include "Calculator/TextFormatter.h"
#include "Utilities/ColoredView.h"
#include "ZaltView/CalculatorView.h"
#include "ZaltView/TextStorage.h"

namespace zaltview {

bool CalculatorView::drawsBackground() const
{
    // Whether the background is drawn is read from the viewport's auto-fill, the same flag the
    // setter writes.
    return m_textView->viewport()->autoFillBackground();
}

void CalculatorView::setDrawsBackground(bool draws)
{
    m_textView->viewport()->setAutoFillBackground(draws);
    // With no drawn background, the text view is marked translucent so what lies behind it shows
    // through. The results column then takes the window's colour through resultsBackgroundChanged.
    m_textView->setAttribute(Qt::WA_TranslucentBackground, !draws);
    resultsBackgroundChanged();
}

QColor CalculatorView::backgroundColor() const
{
    // This is the Base colour even while it is not drawn, so it comes back when drawing is turned
    // on again.
    return m_textView->palette().color(QPalette::Base);
}

void CalculatorView::setBackgroundColor(const QColor &color)
{
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, color);
    m_textView->setPalette(palette);
    // Repaints the viewport and re-tints the results column, whose colour follows this one only
    // while the background is drawn.
    m_textView->viewport()->update();
    resultsBackgroundChanged();
}

QColor CalculatorView::colorBehindText() const
{
    // For example, with drawing off, this is the top-level window's Window colour and not the Base
    // colour set above.
    return drawsBackground() ? backgroundColor() : window()->palette().color(QPalette::Window);
}

void CalculatorView::resultsBackgroundChanged()
{
    // Must run after any change to drawing or to the background colour, or the result views keep
    // the old colour.
    m_resultViewController->setBackgroundColor(colorBehindText());
}

bool CalculatorView::showBaselines() const
{
    return m_textView->showBaselines();
}

void CalculatorView::setShowBaselines(bool show)
{
    m_textView->setShowBaselines(show);
    // Schedules a repaint so the baselines appear or vanish without waiting for another edit.
    m_textView->viewport()->update();
}

LinesDrawingInfo CalculatorView::lineDrawingInfo() const
{
    return m_textView->lineDrawingInfo();
}

void CalculatorView::setLineDrawingInfo(const LinesDrawingInfo &info)
{
    m_textView->setLineDrawingInfo(info);
    m_textView->viewport()->update();
}

bool CalculatorView::extensionMode() const
{
    return m_textView->extensionMode();
}

void CalculatorView::setExtensionMode(bool on)
{
    m_textView->setExtensionMode(on);
    // In extension mode, the viewport shows the arrow pointer instead of the text I-beam.
    m_textView->viewport()->setCursor(on ? Qt::ArrowCursor : Qt::IBeamCursor);
}

bool CalculatorView::showsWholeRows() const
{
    return m_textView->showsWholeRows();
}

void CalculatorView::setShowsWholeRows(bool on)
{
    m_textView->setShowsWholeRows(on);
}

std::optional<qreal> CalculatorView::overrideCaretHeight() const
{
    return m_textView->overrideCaretHeight();
}

void CalculatorView::setOverrideCaretHeight(std::optional<qreal> height)
{
    m_textView->setOverrideCaretHeight(height);
}

SeparatorView *CalculatorView::resultsSeparatorView() const
{
    return m_separator->view();
}

bool CalculatorView::autohideSeparator() const
{
    return m_separator->autohide();
}

void CalculatorView::setAutohideSeparator(bool autohide)
{
    m_separator->setAutohide(autohide);
}

bool CalculatorView::separatorBoundsCheckEnabled() const
{
    return m_separator->boundsCheckEnabled();
}

void CalculatorView::setSeparatorBoundsCheckEnabled(bool enabled)
{
    m_separator->setBoundsCheckEnabled(enabled);
}

bool CalculatorView::resultsSeparatorHidden() const
{
    // Hidden is the separator view's own visibility, while enabled below is its tracking. The two
    // are set independently.
    return m_separator->view()->isHidden();
}

void CalculatorView::setResultsSeparatorHidden(bool hidden)
{
    m_separator->view()->setHidden(hidden);
}

bool CalculatorView::resultsSeparatorEnabled() const
{
    return m_separator->view()->trackingEnabled();
}

void CalculatorView::setResultsSeparatorEnabled(bool enabled)
{
    m_separator->setTracking(enabled);
}

QSizeF CalculatorView::resultViewPadding() const
{
    return m_resultViewController->resultViewPadding();
}

void CalculatorView::setResultViewPadding(QSizeF padding)
{
    m_resultViewController->setResultViewPadding(padding);
}

QSizeF CalculatorView::resultViewOverBackgroundPadding() const
{
    return m_resultViewController->resultViewOverBackgroundPadding();
}

void CalculatorView::setResultViewOverBackgroundPadding(QSizeF padding)
{
    m_resultViewController->setResultViewOverBackgroundPadding(padding);
}

qreal CalculatorView::resultViewOverBackgroundRadius() const
{
    return m_resultViewController->resultViewOverBackgroundRadius();
}

void CalculatorView::setResultViewOverBackgroundRadius(qreal radius)
{
    m_resultViewController->setResultViewOverBackgroundRadius(radius);
}

void CalculatorView::applyTheme(const CalculatorTheme &theme)
{
    // The theme is stored before anything reads it, since menuPalette takes colours from m_theme.
    m_theme = theme;
    // Recolouring every character counts as a change of the whole text, as a font change does;
    // like a font change it keeps the user's selection.
    m_selectionPreserveStrategy = PreserveStrategy::BySelection;
    m_textView->setTextColor(theme.textColor);
    const qsizetype length = m_textView->textStorage()->length();
    // The formatter gets the theme before the text is reprocessed, so the recolouring uses the new
    // colours. For example, a 120-character text is reprocessed as range {0, 120} with 120 changed
    // characters. An empty text skips this step.
    m_textFormatter->setTheme(theme);
    if (length > 0)
        textStorageWillProcessEditing({0, length}, length);
    // Restores the strategy used for ordinary edits. Everything after this point leaves the
    // selection alone.
    m_selectionPreserveStrategy = PreserveStrategy::ByEditedRange;
    m_textView->setInsertionPointColor(theme.insertionPointColor);

    QPalette palette = m_textView->palette();
    // Only the Active and Inactive highlights are set, and the Disabled group keeps the palette's
    // own.
    for (const auto group : {QPalette::Active, QPalette::Inactive})
        palette.setColor(group, QPalette::Highlight, theme.selectionBackgroundColor);
    m_textView->setPalette(palette);

    m_separator->view()->setColor(theme.separatorColor);
    m_separator->view()->update();

    // Updates are held while the five colours change, so the result views are redrawn once by
    // updateResultViews and not after each setter.
    m_resultViewController->setViewUpdatesEnabled(false);
    m_resultViewController->setTextColor(theme.resultColor);
    m_resultViewController->setOverTextColor(theme.resultOverColor);
    m_resultViewController->setOverBackgroundColor(theme.resultOverBackgroundColor);
    m_resultViewController->setClickedBackgroundColor(theme.resultClickedBackgroundColor);
    resultsBackgroundChanged();
    m_resultViewController->setViewUpdatesEnabled(true);
    m_resultViewController->updateResultViews(false);
}

void CalculatorView::setScrollerKnobStyle(ScrollerKnobStyle style)
{
    m_textView->setScrollerKnobStyle(style);
}

void CalculatorView::fixTransparentBackgroundIssue()
{
    // Adds a 1×1 TransparentView child at the top-left corner, shown and raised above its
    // siblings. This view owns it, and each call adds another.
    auto *view = new TransparentView(this);
    view->setGeometry(0, 0, 1, 1);
    view->show();
    view->raise();
}

} // namespace zaltview
