// What a calculator view tells those who follow it: the changes of its text, and the results copied
// or clicked.
#pragma once

#include "ZaltEngine/LineAlignment.h"
#include "ZaltEngine/TextRange.h"

#include <QString>

#include <functional>
#include <optional>

namespace zaltview {

class CalculatorView;

// Told of every processed change of a calculator view's text. Not owned: it must outlive the view or
// be cleared first. Main thread.
class CalculatorViewDelegate {
public:
    virtual ~CalculatorViewDelegate() = default;
    // The text changed in `editedRange` (half-open UTF-16 range of the new text), which took the
    // place of `replacedLength` units of the text before; also sent when the program sets the text
    // and when a theme or font recolours the whole text (then as a change of all of it). `lines`
    // is how the rows followed the change (zalt::alignLines()): the rows of the lines it reached
    // wait for their results; none for a change of all of a text that is still going in. Called
    // synchronously, while the change is processed: read the text, do not change it here.
    virtual void calculatorViewTextChanged(CalculatorView *view, zalt::TextRange editedRange,
                                           qsizetype replacedLength,
                                           const std::optional<zalt::LineChange> &lines) = 0;

    // Whether the results shown lag behind the text: a calculation of the text as it is now is under
    // way. While it is, Copy Result stays enabled on a line without a result yet. By default false.
    virtual bool calculatorViewResultsPending(const CalculatorView *view) const
    {
        Q_UNUSED(view);
        return false;
    }
    // Whether the results shown for paragraphs [first, last] are those of the text as it is now (the
    // view itself knows the paragraphs above every edit since the results last came in). By
    // default: unless a calculation is pending.
    virtual bool calculatorViewResultsIn(const CalculatorView *view, int first, int last) const
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
        return !calculatorViewResultsPending(view);
    }
    // The view is about to hand out the results of paragraphs [first, last] (a copy): run `action`
    // once calculatorViewResultsIn() holds for them, or `timedOut` instead when they do not come in
    // time (a stale result on the clipboard is worse than none). By default `action` runs at once.
    virtual void calculatorViewWhenResultsIn(CalculatorView *view, int first, int last,
                                             std::function<void()> action, std::function<void()> timedOut)
    {
        Q_UNUSED(view);
        Q_UNUSED(first);
        Q_UNUSED(last);
        Q_UNUSED(timedOut);
        action();
    }
    // Paragraphs [first, last] are now on screen (after a layout pass, a scroll or a resize): their
    // results are wanted first. By default nothing.
    virtual void calculatorViewShownLinesChanged(CalculatorView *view, int first, int last)
    {
        Q_UNUSED(view);
        Q_UNUSED(first);
        Q_UNUSED(last);
    }
};

// Told of the pointer over and clicks on the result labels, and of a result that could not be
// copied. Not owned (as above). Main thread.
class CalculatorViewResultsDelegate {
public:
    virtual ~CalculatorViewResultsDelegate() = default;
    virtual void calculatorViewResultViewEntered(CalculatorView *view) = 0;
    virtual void calculatorViewResultViewExited(CalculatorView *view) = 0;
    // The clicked result is already on the clipboard.
    virtual void calculatorViewResultViewClicked(CalculatorView *view) = 0;
    // Copy Result copied nothing: the line has no result, or it may show one that is not the text's
    // as it is now; `message` tells the user why (translated). By default nothing is shown.
    virtual void calculatorViewNothingCopied(CalculatorView *view, const QString &message)
    {
        Q_UNUSED(view);
        Q_UNUSED(message);
    }
    // Copy Result put `result` on the clipboard. By default nothing is shown.
    virtual void calculatorViewResultCopied(CalculatorView *view, const QString &result)
    {
        Q_UNUSED(view);
        Q_UNUSED(result);
    }
};

} // namespace zaltview
