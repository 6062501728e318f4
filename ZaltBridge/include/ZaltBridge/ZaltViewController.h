#pragma once

#include "Platform/DelegatePointer.h"
#include "ZaltBridge/ZaltViewControllerDelegate.h"
#include "ZaltEngine/TextRange.h"
#include "ZaltEngine/ZaltEngine.h"
#include "ZaltView/CalculatorPrintOperation.h"
#include "ZaltView/CalculatorView.h"

#include <QDeadlineTimer>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace zalt {
class Dictionary;
}

namespace zaltbridge {

// The bridge between one calculator view and one engine. As the view's delegate it starts an
// asynchronous calculation of the whole text after every edit, handing the engine only the edit
// when the engine holds the text before it; the engine numbers the requests and
// hands over the answer to the newest one only, so only the result of the last calculation started
// is applied. The answer to an edit holds only the lines whose typed pieces or result differ from
// what the view shows; applying it records what the text depends on, gives the view those lines
// (which colours them, and what the edits reached, from the engine's typed pieces, and fills their
// results) and then tells the delegate.
//
// The engine is told which lines are on screen, with every edit and whenever they change: a long
// run hands over their results early, which the view shows at once and copies of those lines
// take; the other lines, and the total line (the delegate), wait for the whole answer.
//
// Without a view or without an engine, calculating, recalculating and printing do nothing.
// Main thread only: edits are reported on it and the engine delivers results on it.
class ZaltViewController : public zaltview::CalculatorViewDelegate {
public:
    // A print job ready to run: an off-screen copy of the view in the print theme with the
    // current text and results, sized to the paper, and its print operation. The operation refers
    // to the view, so it is declared (and destroyed) after it.
    struct PrintJob {
        std::unique_ptr<zaltview::CalculatorView> view;
        std::unique_ptr<zaltview::CalculatorPrintOperation> operation;
    };

    // No delegate, view or engine; no dependencies; precision 2.
    ZaltViewController();
    // Stops being the view's delegate and withdraws its pending request: a result still on its way
    // is dropped.
    ~ZaltViewController() override;
    ZaltViewController(const ZaltViewController &) = delete;
    ZaltViewController &operator=(const ZaltViewController &) = delete;

    ZaltViewControllerDelegate *delegate() const { return m_delegate; }
    void setDelegate(ZaltViewControllerDelegate *delegate) { m_delegate = delegate; }

    // The view whose text is calculated; not owned (its parent widget owns it), forgotten when it
    // is destroyed. Setting a view makes this controller its delegate; a view given up stops
    // reporting to this controller.
    zaltview::CalculatorView *calculatorView() const { return m_calculatorView; }
    void setCalculatorView(zaltview::CalculatorView *view);

    // Shared with whoever else drives the engine (builds its worker, listens to it). A request
    // pending with an engine given up is withdrawn.
    const std::shared_ptr<zalt::ZaltEngine> &zaltEngine() const { return m_zaltEngine; }
    void setZaltEngine(std::shared_ptr<zalt::ZaltEngine> engine);

    // The dependencies of the last applied result, as its context recorded them; empty before the
    // first. Hand them to zalt::Context::hasUpdatesFor() to learn whether changed global data
    // calls for a recalculation.
    // Read from the result's context on first use: merging them costs time in proportion to the
    // document, which the main thread should not spend on every keystroke.
    const zalt::Dictionary &dependencies() const;
    void setDependencies(const zalt::Dictionary &dependencies);

    // Decimal places put into every calculation's context; applies from the next calculation.
    int precision() const { return m_precision; }
    void setPrecision(int precision) { m_precision = precision; }

    // Calculates the whole text again and colours all of it when the result arrives: after a
    // stored document was put into the view, and after the engine or its data changed.
    void recalculate();

    // Whether a calculation of the view's text has been started and its result not yet applied: the
    // results shown may belong to an earlier text.
    bool resultsPending() const { return m_appliedRequest != m_startedRequest; }
    // Whether the results shown for lines [first, last] belong to the text as it is now: nothing is
    // pending, or an early answer of the pending calculation brought them.
    bool resultsIn(int first, int last) const;
    // Runs `action` once the view shows the results of its text as it is now: at once when no
    // calculation is pending (or there is no engine to wait for), else right after the pending
    // result is applied (and the delegate told). When that result has not come within the limit
    // setResultsWaitLimit() gives, `action` is dropped, since handing out a stale result is worse than
    // handing out none, and `timedOut` runs instead (when given). The window is not held meanwhile.
    // Waiting actions of a controller that goes away are dropped.
    void whenResultsCurrent(std::function<void()> action, std::function<void()> timedOut = {});
    // The same once resultsIn(first, last) holds.
    void whenResultsIn(int first, int last, std::function<void()> action,
                       std::function<void()> timedOut = {});
    void setResultsWaitLimit(std::chrono::milliseconds limit) { m_resultsWaitLimit = limit; }

    // The job print() runs, for the current text and results (nothing is calculated), with
    // `totalLine` (the window's total line, none when empty) printed under them, and `proposedFile`
    // as the file a print to a file proposes (none: the print dialog's own). Empty without a view or
    // an engine.
    std::optional<PrintJob> preparePrint(const QString &totalLine = {},
                                         const QString &proposedFile = {}) const;
    // Prints the current text with its results and `totalLine` under them through runPrintJob.
    // What the user chose (printed or cancelled) is not reported.
    void print(const QString &totalLine = {}, const QString &proposedFile = {});
    // Runs a prepared job: asks the user for a printer and prints there, unless replaced (tests).
    std::function<void(PrintJob &job)> runPrintJob;

    // zaltview::CalculatorViewDelegate: the view's text changed in `editedRange`.
    void calculatorViewTextChanged(zaltview::CalculatorView *view, zalt::TextRange editedRange,
                                   qsizetype replacedLength,
                                   const std::optional<zalt::LineChange> &lines) override;
    // zaltview::CalculatorViewDelegate: resultsPending(), resultsIn() and whenResultsIn() for the
    // view's copies.
    bool calculatorViewResultsPending(const zaltview::CalculatorView *view) const override;
    bool calculatorViewResultsIn(const zaltview::CalculatorView *view, int first, int last) const override;
    void calculatorViewWhenResultsIn(zaltview::CalculatorView *view, int first, int last,
                                     std::function<void()> action, std::function<void()> timedOut) override;
    // zaltview::CalculatorViewDelegate: the engine hears of the lines on screen.
    void calculatorViewShownLinesChanged(zaltview::CalculatorView *view, int first, int last) override;

    // The text of the latest calculation started: the calculator's text as of its latest edit. Any
    // thread (a last-moment save when the main thread cannot get to it).
    QString latestText() const;

private:
    // An action waiting for the results of lines [first, last] of calculation `request` (or all of
    // a later one).
    struct WaitingAction {
        quint64 request = 0;
        int first = 0;
        int last = 0;
        QDeadlineTimer deadline;
        std::function<void()> action;
        std::function<void()> timedOut;
    };

    // Hands the view's text to the engine: only `edit` of the text handed over before where given
    // and the engine takes it (answered with what differs from the results on screen), else the
    // whole text (answered with every line).
    void startCalculation(const std::optional<zalt::ZaltEngine::TextEdit> &edit);
    void applyResult(const zalt::ZaltEngine::Answer &answer);
    // Whether early answers of calculation `request` brought lines [first, last].
    bool answeredEarly(quint64 request, int first, int last) const;
    // Withdraws the pending request: nothing is pending or shown of this engine and view.
    void forgetRequests();
    void runWaitingActions();
    void dropExpiredActions();

    platform::DelegatePointer<ZaltViewControllerDelegate> m_delegate;
    QPointer<zaltview::CalculatorView> m_calculatorView;
    std::shared_ptr<zalt::ZaltEngine> m_zaltEngine;
    // Given by setDependencies(), when no result context replaced them; none is no dependency.
    std::shared_ptr<const zalt::Dictionary> m_dependencies;
    zalt::ContextPtr m_resultContext;
    int m_precision = 2;
    // The engine's ids of the last request started and of the last one whose answer was applied:
    // they tell whether the results shown are those of the current text.
    quint64 m_startedRequest = 0;
    quint64 m_appliedRequest = 0;
    // The answer the window shows in full, against which an edit may be answered with only what
    // changed: none from the moment a whole text goes over (the view may have made its rows anew,
    // as a text loaded in parts does) until an answer is applied.
    quint64 m_baseRequest = 0;
    // The lines early answers of request `m_earlyRequest` brought, in the order they came.
    quint64 m_earlyRequest = 0;
    std::vector<zalt::LineSpan> m_earlyLines;
    // Far beyond what an edit or a long document's first pass takes, yet short enough that a
    // command is not done long after it was asked for.
    std::chrono::milliseconds m_resultsWaitLimit{5000};
    std::deque<WaitingAction> m_waitingActions;
    QTimer m_waitTimer;
    // The engine as latestText() reads it, from any thread; held under the lock, so that the
    // engine is never released there.
    mutable std::mutex m_latestTextMutex;
    std::shared_ptr<zalt::ZaltEngine> m_latestTextEngine;
};

} // namespace zaltbridge
