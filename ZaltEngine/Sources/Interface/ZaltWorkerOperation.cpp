#include "Interface/ZaltWorkerOperation.h"

#include "Interface/ZaltWorker.h"

#include <mutex>

namespace zalt {

void ZaltWorkerOperation::main()
{
    if (!calculator || !context || !text)
        return;
    // The edits up to this request are applied here, off the main thread.
    const std::optional<RequestedText::Taken> taken = text->take(requestId);
    if (!taken)
        return;
    m_waiting = taken->waiting;
    m_shownAtStart = linesWantedEarly();
    Calculator::MultilineResult result;
    {
        std::lock_guard lock(calculator->engineLock());
        result = calculator->calculate(taken->text, taken->change, context, *this);
    }
    // Also a stopped run changed what the calculator keeps, which the next answer builds on.
    if (!sent)
        return;
    // A cancelled run stopped early; its partial result is wanted by nobody.
    const bool wanted = !isCanceled() && deliver;
    if (wanted)
        answerShownLines(result);
    sent->noteRun(result.changes, m_waiting);
    if (!wanted)
        return;
    // The whole answer of a long text takes a while to make: lines brought on screen meanwhile are
    // answered from the run first.
    const auto stopped = [this, &result] {
        answerShownLines(result);
        return isCanceled();
    };
    if (std::optional<AnswerDelivery> delivery =
            ZaltWorker::answer(requestId, result, shownRequest, *sent, stopped))
        deliver(*std::move(delivery));
}

void ZaltWorkerOperation::answerShownLines(const Calculator::MultilineResult &result) const
{
    // Those on screen as the run began it handed over as it passed them, or leaves to the whole
    // answer, which follows at once (as after a key, where one answer does).
    const LineSpan wanted = linesWantedEarly();
    if (wanted.isEmpty() || wanted == m_shownAtStart || wanted == m_answered || isCanceled())
        return;
    m_answered = wanted;
    const SharedResults &lines = result.lines.shared();
    deliver(ZaltWorker::earlyAnswer(requestId, wanted, lines.size(), lines, result.changes, m_waiting,
                                    shownRequest, *sent));
}

LineSpan ZaltWorkerOperation::linesWantedEarly() const
{
    return shown && sent && deliver ? shown->get() : LineSpan();
}

void ZaltWorkerOperation::linesPassed(LineSpan wanted, qsizetype passed, const SharedResults &lines,
                                      const CalculatorLineChanges &changes) const
{
    if (isCanceled() || !sent || !deliver)
        return;
    m_answered = wanted;
    deliver(
        ZaltWorker::earlyAnswer(requestId, wanted, passed, lines, changes, m_waiting, shownRequest, *sent));
}

void ZaltWorkerOperation::linesForeseen(LineSpan wanted, const QList<SharedCalculatorResult> &lines,
                                        qsizetype lineCount) const
{
    if (isCanceled() || !deliver)
        return;
    m_answered = wanted;
    deliver(ZaltWorker::foreseenAnswer(requestId, wanted, lines, lineCount));
}

} // namespace zalt
