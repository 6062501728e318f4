#include "ZaltWorker.h"

#include "MainThread.h"

#include <mutex>

namespace zalt {

void ZaltWorkerOperation::main()
{
    if (!calculator || !context)
        return;
    Calculator::MultilineResult result;
    {
        std::lock_guard lock(calculator->engineLock());
        result = calculator->calculate(string, context, *this);
    }
    // A cancelled run stopped early; its partial result is wanted by nobody.
    if (!isCancelled() && callback)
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

void ZaltWorker::calculate(const QString &text, const Context &context, Callback callback)
{
    const std::shared_ptr<Calculator> calculator = this->calculator();
    if (!calculator)
        return;
    m_queue.cancelAllOperations();
    m_text = text;
    const quint64 request = ++m_newestRequest;

    auto operation = std::make_shared<ZaltWorkerOperation>();
    operation->calculator = calculator;
    operation->string = text;
    operation->context = context.copyContext();
    // The worker is held weakly throughout: the operation keeps its calculator alive, and the
    // worker (whose destruction joins the queue's thread) is only ever released on the main
    // thread or by a synchronous caller, never by its own queue.
    operation->callback = [weakWorker = weak_from_this(), request,
                           callback = std::move(callback)](Calculator::MultilineResult result) {
        postToMainThread([weakWorker, request, callback, result = std::move(result)] {
            const std::shared_ptr<ZaltWorker> worker = weakWorker.lock();
            if (!worker || worker->m_newestRequest != request)
                return;
            callback(result);
        });
    };
    m_queue.addOperation(std::move(operation));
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
