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
    const std::optional<QString> string = text->textOf(requestId);
    if (!string)
        return;
    Calculator::MultilineResult result;
    {
        std::lock_guard lock(calculator->engineLock());
        result = calculator->calculate(*string, context, *this);
    }
    // A cancelled run stopped early; its partial result is wanted by nobody.
    if (!isCanceled() && callback)
        callback(std::move(result));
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
                           const Context &context, const std::optional<ZaltEngine::ShownAnswer> &shown,
                           Callback callback)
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
    // The operation holds what it needs, not the worker: the worker (whose destruction joins the
    // queue's thread) is only ever released on the main thread or by a synchronous caller.
    operation->callback = [sent = m_sent, alive = std::weak_ptr(m_alive), requestId, shown,
                           callback = std::move(callback)](Calculator::MultilineResult result) {
        postToMainThread([alive, callback, delivery = answer(requestId, result, shown, *sent)] {
            if (!alive.expired())
                callback(delivery);
        });
    };
    m_queue.addOperation(std::move(operation));
}

namespace {

// Whether the window shows the two results alike: the same typed pieces and the same result.
bool showsAlike(const CalculatorResult &a, const CalculatorResult &b)
{
    return &a == &b || (a.formattedString == b.formattedString && a.formattedValue == b.formattedValue);
}

} // namespace

ZaltWorker::Delivery ZaltWorker::answer(quint64 requestId, const Calculator::MultilineResult &result,
                                        const std::optional<ZaltEngine::ShownAnswer> &shown,
                                        SentAnswers &sent)
{
    const QList<SharedCalculatorResult> &lines = result.lines.shared();
    const auto base = std::find_if(sent.begin(), sent.end(), [&](const SentAnswer &answer) {
        return shown && answer.requestId == shown->requestId;
    });
    Delivery delivery;
    ZaltEngine::Answer &made = delivery.answer;
    made.requestId = requestId;
    made.lineCount = lines.size();
    made.whole = base == sent.end();
    made.context = result.context;
    // The lines that stand where they stood in the shown answer (from either end) are compared
    // with it; the others are sent in any case.
    const qsizetype count = lines.size();
    const qsizetype shownCount = made.whole ? 0 : base->lines.size();
    const qsizetype first =
        made.whole ? 0 : std::clamp<qsizetype>(shown->untouchedFirst, 0, std::min(count, shownCount));
    const qsizetype last =
        made.whole ? 0 : std::clamp<qsizetype>(shown->untouchedLast, 0, std::min(count, shownCount) - first);
    for (qsizetype i = 0; i < count; ++i) {
        const CalculatorResult &line = *lines.at(i);
        if (!line.extensionsLog.isEmpty())
            delivery.logs.append(line.extensionsLog);
        const bool kept = i < first || i >= count - last;
        if (kept && showsAlike(line, *base->lines.at(i < first ? i : i - count + shownCount)))
            continue;
        made.lines.append({i, line.formattedString, line.formattedValue});
    }
    // The window goes on showing the answer it shows, or takes this one.
    SentAnswers keep;
    if (!made.whole)
        keep.push_back(std::move(*base));
    keep.push_back({requestId, lines});
    sent = std::move(keep);
    return delivery;
}

Calculator::MultilineResult ZaltWorker::calculateSync(const QString &text, const ContextPtr &context)
{
    const std::shared_ptr<Calculator> calculator = this->calculator();
    if (!calculator || !context)
        return {{}, std::make_shared<Context>()};
    std::lock_guard lock(calculator->engineLock());
    return calculator->calculate(text, context);
}

} // namespace zalt
