#include "Interface/ZaltWorker.h"

#include "Core/MainThread.h"

#include <algorithm>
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
    Calculator::MultilineResult result;
    {
        std::lock_guard lock(calculator->engineLock());
        result = calculator->calculate(taken->text, taken->change, context, *this);
    }
    // Also a stopped run changed what the calculator keeps, which the next answer builds on.
    if (sent)
        sent->noteRun(result.changes, taken->waiting);
    // A cancelled run stopped early; its partial result is wanted by nobody.
    if (!isCanceled() && callback)
        callback(std::move(result));
}

void SentAnswers::noteRun(const CalculatorLineChanges &changes, const LineRanges &waiting)
{
    if (changes.before == 0 || changes.before != version)
        answers.clear();
    version = changes.after;
    for (Answer &answer : answers) {
        LineRanges &changed = answer.changed;
        changed.follow(changes.lines);
        changed.add(changes.lines.first, changes.lines.first + changes.lines.inserted);
        for (const qsizetype line : changes.shownOtherwise)
            changed.add(line, line + 1);
        // What the run did not get to is not known.
        if (changes.done < changes.count)
            changed.add(changes.done, LineRanges::toEnd);
        changed.add(waiting);
    }
}

std::shared_ptr<ZaltWorker> ZaltWorker::create(bool mainThread)
{
    return std::shared_ptr<ZaltWorker>(new ZaltWorker(mainThread));
}

ZaltWorker::ZaltWorker(bool mainThread)
    : m_queue(QStringLiteral("ZaltWorkerQueue"),
              mainThread ? OperationQueue::Mode::mainThread : OperationQueue::Mode::workerThread)
{
}

void ZaltWorker::calculate(quint64 requestId, const std::shared_ptr<RequestedText> &text,
                           const Context &context, quint64 shownRequest, Callback callback)
{
    const std::shared_ptr<Calculator> calculator = this->calculator();
    if (!calculator)
        return;
    m_queue.cancelAllOperations();

    auto operation = std::make_shared<ZaltWorkerOperation>();
    operation->calculator = calculator;
    operation->requestId = requestId;
    operation->text = text;
    operation->context = context.copyContext();
    operation->sent = m_sent;
    // The operation holds what it needs, not the worker: the worker (whose destruction joins the
    // queue's thread) is only ever released on the main thread or by a synchronous caller.
    operation->callback = [sent = m_sent, alive = std::weak_ptr(m_alive), requestId, shownRequest,
                           callback = std::move(callback)](Calculator::MultilineResult result) {
        postToMainThread([alive, callback, delivery = answer(requestId, result, shownRequest, *sent)] {
            if (!alive.expired())
                callback(delivery);
        });
    };
    m_queue.addOperation(std::move(operation));
}

ZaltWorker::Delivery ZaltWorker::answer(quint64 requestId, const Calculator::MultilineResult &result,
                                        quint64 shownRequest, SentAnswers &sent)
{
    const SharedResults &lines = result.lines.shared();
    const auto base =
        std::find_if(sent.answers.begin(), sent.answers.end(), [&](const SentAnswers::Answer &answer) {
            return shownRequest != 0 && answer.requestId == shownRequest;
        });
    Delivery delivery;
    ZaltEngine::Answer &made = delivery.answer;
    made.requestId = requestId;
    made.lineCount = lines.size();
    made.whole = base == sent.answers.end();
    made.context = result.context;
    const qsizetype count = lines.size();
    const auto add = [&](qsizetype i) {
        const CalculatorResult &line = *lines.at(i);
        made.lines.append({i, line.formattedString, line.formattedValue});
    };
    if (made.whole) {
        made.lines.reserve(count);
        for (qsizetype i = 0; i < count; ++i)
            add(i);
    } else {
        for (const auto &[from, to] : base->changed.ranges()) {
            for (qsizetype i = from; i < std::min(to, count); ++i)
                add(i);
        }
    }
    // Only lines calculated afresh carry a script log.
    for (const qsizetype i : result.changes.calculated) {
        if (i < count && !lines.at(i)->extensionsLog.isEmpty())
            delivery.logs.append(lines.at(i)->extensionsLog);
    }
    // The window goes on showing the answer it shows, or takes this one.
    std::vector<SentAnswers::Answer> keep;
    if (!made.whole)
        keep.push_back(std::move(*base));
    keep.push_back({requestId, {}});
    sent.answers = std::move(keep);
    return delivery;
}

Calculator::MultilineResult ZaltWorker::calculateSync(const QString &text, const ContextPtr &context)
{
    const std::shared_ptr<Calculator> calculator = this->calculator();
    if (!calculator || !context)
        return {{}, std::make_shared<Context>(), {}};
    std::lock_guard lock(calculator->engineLock());
    return calculator->calculate(text, context);
}

} // namespace zalt
