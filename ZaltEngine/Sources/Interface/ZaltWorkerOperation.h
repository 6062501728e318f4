// One queued document calculation of the worker, and the answer it hands back.
#pragma once

#include "Calculator/Calculator.h"
#include "Interface/LineRanges.h"
#include "Interface/OperationQueue.h"
#include "Interface/RequestedText.h"
#include "Interface/SentAnswers.h"
#include "Interface/ShownLines.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QStringList>

#include <functional>
#include <memory>

namespace zalt {

// An answer and the non-empty script log of its lines, in line order.
struct AnswerDelivery {
    ZaltEngine::Answer answer;
    QStringList logs;
};

// One queued document calculation: evaluates the text of request `requestId` (brought up to date
// in `text` when the run starts) in `context` (the worker's private copy of the caller's data)
// with `calculator`, holding the engine-wide lock for the whole run, notes the run in `sent`, and
// hands the answer to it (against `shownRequest`) to `deliver` on the queue's thread unless it was
// cancelled meanwhile. Before that, as soon as the run has passed the lines `shown` names, it hands
// over an early answer for them, and again for other lines scrolled to while it goes on, also while
// the whole answer is made once the run has ended. The run stops at the next line boundary once
// cancelled; a cancelled run, and one whose request is superseded before it starts, delivers nothing
// more.
class ZaltWorkerOperation final : public ConcurrentOperation {
public:
    using Deliver = std::function<void(AnswerDelivery delivery)>;

    std::shared_ptr<Calculator> calculator;
    quint64 requestId = 0;
    quint64 shownRequest = 0;
    std::shared_ptr<RequestedText> text;
    ContextPtr context;
    std::shared_ptr<SentAnswers> sent;
    std::shared_ptr<const ShownLines> shown;
    Deliver deliver;

    LineSpan linesWantedEarly() const override;
    void linesPassed(LineSpan wanted, qsizetype passed, const SharedResults &lines,
                     const CalculatorLineChanges &changes) const override;
    void linesForeseen(LineSpan wanted, const QList<SharedCalculatorResult> &lines,
                       qsizetype lineCount) const override;

protected:
    void main() override;

private:
    // Hands over the lines on screen from the ended run's `result` where they came on screen while
    // it ran or since, and were not handed over yet.
    void answerShownLines(const Calculator::MultilineResult &result) const;

    // The rows of the run's edits that wait where the text is shown (RequestedText::Taken).
    LineRanges m_waiting;
    // The lines on screen as the run began, and those last handed over early. Only the queue's thread
    // touches them.
    LineSpan m_shownAtStart;
    mutable LineSpan m_answered;
};

} // namespace zalt
