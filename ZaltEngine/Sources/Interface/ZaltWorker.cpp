#include "Interface/ZaltWorker.h"

#include "Core/MainThread.h"
#include "Interface/AnswerRelease.h"

#include <algorithm>
#include <mutex>

namespace zalt {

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
                           const Context &context, quint64 shownRequest,
                           std::shared_ptr<const ShownLines> shown, Callback callback)
{
    const std::shared_ptr<Calculator> calculator = this->calculator();
    if (!calculator)
        return;
    m_queue.cancelAllOperations();

    auto operation = std::make_shared<ZaltWorkerOperation>();
    operation->calculator = calculator;
    operation->requestId = requestId;
    operation->shownRequest = shownRequest;
    operation->text = text;
    operation->context = context.copyContext();
    operation->sent = m_sent;
    operation->shown = std::move(shown);
    // The operation holds what it needs, not the worker: the worker (whose destruction joins the
    // queue's thread) is only ever released on the main thread or by a synchronous caller.
    operation->deliver = [alive = std::weak_ptr(m_alive), callback = std::move(callback)](Delivery delivery) {
        postToMainThread([alive, callback, delivery = std::move(delivery)]() mutable {
            if (!alive.expired())
                callback(delivery);
            const qsizetype lines = delivery.answer.lines.size();
            releaseAfterAnswer(std::move(delivery), lines);
        });
    };
    m_queue.addOperation(std::move(operation));
}

namespace {

// The answer to `requestId` with the lines [first, end) of `lines`: those in `changed`, or every one.
// None once `stopped` says so: an answer of a whole text takes long to make, and a newer request
// wants the worker.
std::optional<ZaltEngine::Answer> answerWith(quint64 requestId, const SharedResults &lines,
                                             const LineRanges *changed, qsizetype first, qsizetype end,
                                             const std::function<bool()> &stopped = {})
{
    ZaltEngine::Answer made;
    made.requestId = requestId;
    made.lineCount = lines.size();
    end = std::min(end, lines.size());
    const auto add = [&](qsizetype from, qsizetype to) {
        for (qsizetype i = std::max(from, first); i < std::min(to, end); ++i) {
            if (made.lines.size() % 4096 == 0 && stopped && stopped())
                return false;
            const CalculatorResult &line = *lines.at(i);
            made.lines.append({i, line.formattedString, line.formattedValue});
        }
        return true;
    };
    if (!changed) {
        made.lines.reserve(end - first);
        return add(first, end) ? std::optional(std::move(made)) : std::nullopt;
    }
    for (const auto &[from, to] : changed->ranges()) {
        if (!add(from, to))
            return std::nullopt;
    }
    return made;
}

} // namespace

std::optional<ZaltWorker::Delivery> ZaltWorker::answer(quint64 requestId,
                                                       const Calculator::MultilineResult &result,
                                                       quint64 shownRequest, SentAnswers &sent,
                                                       const std::function<bool()> &stopped)
{
    const SharedResults &lines = result.lines.shared();
    const SentAnswers::Answer *base = sent.find(shownRequest);
    std::optional<ZaltEngine::Answer> lineAnswers =
        answerWith(requestId, lines, base ? &base->changed : nullptr, 0, lines.size(), stopped);
    if (!lineAnswers)
        return std::nullopt;
    Delivery delivery{*std::move(lineAnswers), {}};
    ZaltEngine::Answer &made = delivery.answer;
    made.whole = !base;
    made.context = result.context;
    // Only lines calculated afresh carry a script log.
    for (const qsizetype i : result.changes.calculated) {
        if (i < lines.size() && !lines.at(i)->extensionsLog.isEmpty())
            delivery.logs.append(lines.at(i)->extensionsLog);
    }
    // The window goes on showing the answer it shows, or takes this one.
    std::vector<SentAnswers::Answer> keep;
    if (base)
        keep.push_back(*base);
    keep.push_back({requestId, {}});
    sent.answers = std::move(keep);
    return delivery;
}

ZaltWorker::Delivery ZaltWorker::earlyAnswer(quint64 requestId, LineSpan wanted, qsizetype passed,
                                             const SharedResults &lines, const CalculatorLineChanges &changes,
                                             const LineRanges &waiting, quint64 shownRequest,
                                             const SentAnswers &sent)
{
    // The lines that will differ from the answer shown once the run is noted, among those passed.
    std::optional<LineRanges> changed;
    // As noteRun() will find it once the run ends.
    const bool followsSent = changes.before != 0 && changes.before == sent.version;
    if (const SentAnswers::Answer *base = followsSent ? sent.find(shownRequest) : nullptr) {
        changed = base->changed;
        SentAnswers::follow(*changed, changes, passed, waiting);
    }
    Delivery delivery{*answerWith(requestId, lines, changed ? &*changed : nullptr, wanted.first,
                                  std::min(wanted.end, passed)),
                      {}};
    delivery.answer.whole = false;
    delivery.answer.early = wanted;
    return delivery;
}

ZaltWorker::Delivery ZaltWorker::foreseenAnswer(quint64 requestId, LineSpan wanted,
                                                const QList<SharedCalculatorResult> &lines,
                                                qsizetype lineCount)
{
    Delivery delivery;
    ZaltEngine::Answer &made = delivery.answer;
    made.requestId = requestId;
    made.lineCount = lineCount;
    made.whole = false;
    made.early = wanted;
    made.lines.reserve(lines.size());
    for (qsizetype i = 0; i < lines.size(); ++i)
        made.lines.append({wanted.first + i, lines.at(i)->formattedString, lines.at(i)->formattedValue});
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
