#include "ZaltEngine/ZaltEngine.h"

#include "Calculator/Calculator.h"
#include "Core/Localizer.h"
#include "Core/MainThread.h"
#include "Interface/AnswerRelease.h"
#include "Interface/CalculatorBuilder.h"
#include "Interface/DefaultQuickTypeEngine.h"
#include "Interface/RequestedText.h"
#include "Interface/SharedReference.h"
#include "Interface/ZaltEngineAccess.h"
#include "Interface/ZaltWorker.h"

#include <QThreadPool>

#include <mutex>

namespace zalt {

// The engine's state. Shared (rather than owned by ZaltEngine) because background builds and
// events scheduled for the main thread keep it alive until they have run, and because the
// calculators it builds hold it weakly as their delegate.
class ZaltEngine::Impl final : public CalculatorDelegate, public std::enable_shared_from_this<Impl> {
public:
    std::shared_ptr<ZaltEngineDelegate> delegate() const
    {
        std::lock_guard lock(m_delegateMutex);
        return m_delegate.lock();
    }
    std::weak_ptr<ZaltEngineDelegate> weakDelegate() const
    {
        std::lock_guard lock(m_delegateMutex);
        return m_delegate;
    }
    void setDelegate(std::weak_ptr<ZaltEngineDelegate> delegate)
    {
        std::lock_guard lock(m_delegateMutex);
        m_delegate = std::move(delegate);
    }

    std::shared_ptr<ZaltWorker> worker() const { return m_worker.load(); }

    quint64 calculate(const QString &text, const Context &context, Callback callback);
    quint64 calculateEdit(const TextEdit &edit, const Context &context, Callback callback,
                          quint64 shownRequest);
    QString latestText() const { return m_text->latest(); }
    void setShownLines(LineSpan lines) { m_shownLines->set(lines); }
    void cancel(quint64 requestId);
    std::optional<Result> calculateSync(const QString &text, const ContextPtr &context);
    void buildZaltWorker(bool mainThread, const std::optional<QString> &extensionsFolder);
    void activateExtraFunctionality();
    void buildQuickTypeEngine(bool mainThread, QuickTypeEngineCallback callback);
    void shutDown();
    explicit Impl(ZaltEngineOptions options) : m_options(std::move(options)) {}

    void calculatorGlobalContextUpdated(Context &context) override;
    void calculatorUpdated() override;

private:
    // A pending asynchronous request. Answers are matched to it by `id`, never by text; its text
    // is kept in `m_text`.
    struct Request {
        quint64 id = 0;
        ContextPtr context;
        // The request whose answer the window shows, which this one's is built against (0: none).
        quint64 shownRequest = 0;
        Callback callback;
    };

    quint64 request(const Context &context, Callback callback, quint64 shownRequest);
    void handOver(ZaltWorker &worker, const Request &request);
    void completeCalculation(const ZaltWorker::Delivery &delivery);
    void reportBuild(const std::shared_ptr<ZaltWorker> &worker, const CalculatorBuild &build);
    void forwardLogs(const QStringList &logs) const;
    // Cancels the worker's work and retires its calculator; with `waitForRun`, returns once a
    // running calculation has ended.
    void tearDownWorker(bool waitForRun = false);
    static Result makeResult(const Calculator::MultilineResult &result);

    // What every calculator is built with.
    const ZaltEngineOptions m_options;
    mutable std::mutex m_delegateMutex;
    std::weak_ptr<ZaltEngineDelegate> m_delegate;
    // Replaced on the main thread, read by synchronous callers on theirs.
    SharedReference<ZaltWorker> m_worker;
    // The texts of the requests, for the workers to take theirs from.
    const std::shared_ptr<RequestedText> m_text = std::make_shared<RequestedText>();
    // The lines on screen, read by the runs as they go.
    const std::shared_ptr<ShownLines> m_shownLines = std::make_shared<ShownLines>();
    // Main thread only.
    std::optional<Request> m_request;
    // The context of the latest whole answer handed out, not held: see completeCalculation().
    std::weak_ptr<Context> m_shownContext;
    quint64 m_lastRequestId = 0;
    bool m_shutDown = false;
};

quint64 ZaltEngine::Impl::calculate(const QString &text, const Context &context, Callback callback)
{
    if (m_shutDown)
        return 0;
    m_text->record(m_lastRequestId + 1, text);
    return request(context, std::move(callback), 0);
}

quint64 ZaltEngine::Impl::calculateEdit(const TextEdit &edit, const Context &context, Callback callback,
                                        quint64 shownRequest)
{
    if (m_shutDown || !m_text->record(m_lastRequestId + 1, edit))
        return 0;
    return request(context, std::move(callback), shownRequest);
}

quint64 ZaltEngine::Impl::request(const Context &context, Callback callback, quint64 shownRequest)
{
    m_request = Request{++m_lastRequestId, context.copyContext(), shownRequest, std::move(callback)};
    // Without a worker, or with one whose calculator is still being built, the request waits
    // for the build to hand it over.
    if (const std::shared_ptr<ZaltWorker> worker = this->worker())
        handOver(*worker, *m_request);
    return m_request->id;
}

void ZaltEngine::Impl::cancel(quint64 requestId)
{
    if (m_request && m_request->id == requestId)
        m_request.reset();
}

void ZaltEngine::Impl::handOver(ZaltWorker &worker, const Request &request)
{
    worker.calculate(request.id, m_text, *request.context, request.shownRequest, m_shownLines,
                     [weakEngine = weak_from_this()](const ZaltWorker::Delivery &delivery) {
                         if (const std::shared_ptr<Impl> engine = weakEngine.lock())
                             engine->completeCalculation(delivery);
                     });
}

void ZaltEngine::Impl::completeCalculation(const ZaltWorker::Delivery &delivery)
{
    // The one place that decides whether an answer is shown: only the pending request's own. An
    // answer to an older request, even for the same text, was computed with older data (rates,
    // precision) and against what the window showed then.
    if (!m_request || m_request->id != delivery.answer.requestId)
        return;
    // The request stays pending for its whole answer.
    if (delivery.answer.early) {
        if (const Callback callback = m_request->callback)
            callback(delivery.answer);
        return;
    }
    forwardLogs(delivery.logs);
    const Callback callback = std::move(m_request->callback);
    m_request.reset();
    // The window lets go of the context it showed in the callback: what only that context still
    // holds (the results of the lines this answer changed) goes with the answer. Held here only
    // while someone else holds it, so that nothing outlives the window's hold.
    ContextPtr replaced = std::exchange(m_shownContext, delivery.answer.context).lock();
    if (callback)
        callback(delivery.answer);
    releaseAfterAnswer(std::move(replaced), delivery.answer.lines.size());
}

void ZaltEngine::Impl::forwardLogs(const QStringList &logs) const
{
    for (const QString &log : logs) {
        // Looked up per line: the delegate may go away while the lines are reported.
        if (const std::shared_ptr<ZaltEngineDelegate> delegate = this->delegate())
            delegate->zaltEngineLog(log);
    }
}

ZaltEngine::Result ZaltEngine::Impl::makeResult(const Calculator::MultilineResult &result)
{
    Result made;
    made.lines.reserve(result.lines.size());
    for (const Calculator::Result &line : result.lines)
        made.lines.append(Result::Line{line.formattedString, line.formattedValue});
    made.context = result.context;
    return made;
}

std::optional<ZaltEngine::Result> ZaltEngine::Impl::calculateSync(const QString &text,
                                                                  const ContextPtr &context)
{
    const std::shared_ptr<ZaltWorker> worker = this->worker();
    if (!worker)
        return std::nullopt;
    const Calculator::MultilineResult result =
        worker->calculateSync(text, context ? context : std::make_shared<Context>());
    QStringList logs;
    for (const Calculator::Result &line : result.lines) {
        if (!line.extensionsLog.isEmpty())
            logs.append(line.extensionsLog);
    }
    forwardLogs(logs);
    return makeResult(result);
}

void ZaltEngine::Impl::tearDownWorker(bool waitForRun)
{
    const std::shared_ptr<ZaltWorker> old = m_worker.exchange(nullptr);
    if (!old)
        return;
    // Cancel first, so that a running document stops at its next line and the lock is free.
    old->operationQueue().cancelAllOperations();
    if (const std::shared_ptr<Calculator> calculator = old->calculator()) {
        retireCalculator(*calculator);
        old->setCalculator(nullptr);
    }
    // A calculator that a background build attaches to `old` after this point is retired
    // when that build reports (reportBuild).
    //
    // Letting go of the worker joins its queue only where this is the last hold; a synchronous
    // caller may hold it too. Waiting does not depend on that.
    if (waitForRun)
        old->operationQueue().waitUntilAllOperationsAreFinished();
}

void ZaltEngine::Impl::buildZaltWorker(bool mainThread, const std::optional<QString> &extensionsFolder)
{
    if (m_shutDown)
        return;
    tearDownWorker();
    const std::shared_ptr<ZaltWorker> worker = ZaltWorker::create(mainThread);

    if (mainThread) {
        const CalculatorBuild build = buildCalculator(extensionsFolder, weak_from_this(), m_options);
        worker->setCalculator(build.calculator);
        m_worker.store(worker);
        if (const std::shared_ptr<ZaltEngineDelegate> delegate = this->delegate())
            delegate->zaltEngineLog(build.log);
        // A pending request stays pending: the caller calculates again on completion.
        if (const std::shared_ptr<ZaltEngineDelegate> delegate = this->delegate())
            delegate->zaltEngineWorkerBuildCompleted();
        return;
    }

    // Requests made during the build wait for it; synchronous ones get no lines meanwhile.
    m_worker.store(worker);
    QThreadPool::globalInstance()->start([engine = shared_from_this(), worker, extensionsFolder] {
        const CalculatorBuild build = buildCalculator(extensionsFolder, engine, engine->m_options);
        worker->setCalculator(build.calculator);
        postToMainThread([weakEngine = std::weak_ptr<Impl>(engine), worker, build] {
            if (const std::shared_ptr<Impl> engine = weakEngine.lock())
                engine->reportBuild(worker, build);
            else
                retireCalculator(*build.calculator);
        });
    });
}

void ZaltEngine::Impl::reportBuild(const std::shared_ptr<ZaltWorker> &worker, const CalculatorBuild &build)
{
    if (m_shutDown || this->worker() != worker) {
        // Superseded by a later build (or the engine is gone): nothing of this calculator may
        // keep running or reporting. It stays attached to its discarded worker.
        retireCalculator(*build.calculator);
        return;
    }
    if (const std::shared_ptr<ZaltEngineDelegate> delegate = this->delegate())
        delegate->zaltEngineLog(build.log);
    if (m_request)
        handOver(*worker, *m_request);
    if (const std::shared_ptr<ZaltEngineDelegate> delegate = this->delegate())
        delegate->zaltEngineWorkerBuildCompleted();
}

void ZaltEngine::Impl::activateExtraFunctionality()
{
    const std::shared_ptr<ZaltWorker> worker = this->worker();
    const std::shared_ptr<Calculator> calculator = worker ? worker->calculator() : nullptr;
    if (!calculator)
        return;
    // Main thread only, so no second activation runs meanwhile; the flag itself is atomic, so
    // that this never waits for a calculation.
    if (calculator->extraFunctionalityInitialized())
        return;
    calculator->startCryptoRates();
    // The flag also switches on the batching of place-name look-ups.
    calculator->setExtraFunctionalityInitialized(true);
}

void ZaltEngine::Impl::buildQuickTypeEngine(bool mainThread, QuickTypeEngineCallback callback)
{
    const std::shared_ptr<ZaltWorker> worker = this->worker();
    if (!worker || !worker->calculator() || !callback)
        return;
    if (mainThread) {
        callback(defaultQuickTypeEngine());
        return;
    }
    // Behind any work already queued in the pool (a calculator build comes first). Like a
    // result, the hints are not handed out once the engine is gone.
    QThreadPool::globalInstance()->start(
        [weakEngine = weak_from_this(), callback = std::move(callback)] {
            std::shared_ptr<QuickTypeEngine> hints = defaultQuickTypeEngine();
            postToMainThread([weakEngine, callback, hints] {
                const std::shared_ptr<Impl> engine = weakEngine.lock();
                if (engine && !engine->m_shutDown)
                    callback(hints);
            });
        },
        -1);
}

void ZaltEngine::Impl::shutDown()
{
    m_shutDown = true;
    m_request.reset();
    setDelegate({});
    tearDownWorker(true);
}

void ZaltEngine::Impl::calculatorGlobalContextUpdated(Context &context)
{
    // Called by whichever thread changed the global context, while it holds the engine-wide
    // lock: copy the data now, the main thread reads the copy without the lock.
    auto snapshot = std::make_shared<Context>(context.data());
    postToMainThread([engine = shared_from_this(), snapshot] {
        if (const std::shared_ptr<ZaltEngineDelegate> delegate = engine->delegate())
            delegate->zaltEngineGlobalContextUpdated(snapshot);
    });
}

void ZaltEngine::Impl::calculatorUpdated()
{
    postToMainThread([engine = shared_from_this()] {
        if (const std::shared_ptr<ZaltEngineDelegate> delegate = engine->delegate())
            delegate->zaltEngineUpdated();
    });
}

// ZaltEngine

ZaltEngine::ZaltEngine(ZaltEngineOptions options) : d(std::make_shared<Impl>(std::move(options)))
{
}

ZaltEngine::~ZaltEngine()
{
    d->shutDown();
}

void ZaltEngine::shutDown()
{
    d->shutDown();
}

std::weak_ptr<ZaltEngineDelegate> ZaltEngine::delegate() const
{
    return d->weakDelegate();
}

void ZaltEngine::setDelegate(std::weak_ptr<ZaltEngineDelegate> delegate)
{
    d->setDelegate(std::move(delegate));
}

quint64 ZaltEngine::calculate(const QString &text, const Context &context, Callback callback)
{
    return d->calculate(text, context, std::move(callback));
}

quint64 ZaltEngine::calculateEdit(const TextEdit &edit, const Context &context, Callback callback,
                                  quint64 shownRequest)
{
    return d->calculateEdit(edit, context, std::move(callback), shownRequest);
}

void ZaltEngine::setShownLines(LineSpan lines)
{
    d->setShownLines(lines);
}

QString ZaltEngine::latestText() const
{
    return d->latestText();
}

void ZaltEngine::cancel(quint64 requestId)
{
    d->cancel(requestId);
}

std::optional<ZaltEngine::Result> ZaltEngine::calculateSync(const QString &text, const ContextPtr &context)
{
    return d->calculateSync(text, context);
}

void ZaltEngine::buildZaltWorker(bool mainThread, const std::optional<QString> &extensionsFolder)
{
    d->buildZaltWorker(mainThread, extensionsFolder);
}

void ZaltEngine::activateExtraFunctionality()
{
    d->activateExtraFunctionality();
}

void ZaltEngine::buildQuickTypeEngine(bool mainThread, QuickTypeEngineCallback callback)
{
    d->buildQuickTypeEngine(mainThread, std::move(callback));
}

QString ZaltEngine::welcomeSample()
{
    return ZaltEngineAccess::welcomeSample(Localizer());
}

// ZaltEngineAccess

std::shared_ptr<ZaltWorker> ZaltEngineAccess::worker(const ZaltEngine &engine)
{
    return engine.d->worker();
}

std::shared_ptr<Calculator> ZaltEngineAccess::calculator(const ZaltEngine &engine)
{
    const std::shared_ptr<ZaltWorker> worker = engine.d->worker();
    return worker ? worker->calculator() : nullptr;
}

QString ZaltEngineAccess::welcomeSample(const Localizer &localizer)
{
    return localizer.string(QStringLiteral("sample.welcome"), QStringLiteral("Samples"));
}

} // namespace zalt
