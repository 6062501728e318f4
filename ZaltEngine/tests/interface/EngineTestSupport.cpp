/*
 * Backs the engine thread tests with one process-wide application, a wait on the main event loop
 * that other threads can cut short, and evaluators that forward or hold lines. MainLoop::runUntil
 * publishes its running loop under a mutex, and notify quits that loop from any thread so the
 * condition is checked again. RecordingDelegate records each report and then notifies its loop.
 * GateEvaluator hands two semaphores between the evaluating thread and the test: a held line
 * signals entry, then blocks until the test calls open.
 */
#include "EngineTestSupport.h"

#include "Core/CalculatorResult.h"

#include <QTimer>

namespace enginetest {

// Reusing an existing instance lets every test share one application, whichever runs first.
QCoreApplication *coreApplication()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return app;
    // These are static because QCoreApplication keeps references to argc and argv for its whole
    // life.
    static int argc = 1;
    static char name[] = "ZaltEngineTests";
    static char *argv[] = {name, nullptr};
    // Never destroyed: it must outlive every test and Qt's own global objects.
    return new QCoreApplication(argc, argv);
}

namespace {

// Lets an evaluator the test keeps in a shared_ptr go where a unique_ptr is required; the target's
// ownership stays shared with the caller.
class ForwardingEvaluator final : public zalt::Evaluator {
public:
    explicit ForwardingEvaluator(std::shared_ptr<zalt::Evaluator> target) : m_target(std::move(target)) {}
    std::optional<zalt::ElementList> evaluate(const zalt::ElementList &elements, zalt::Context &context,
                                              zalt::EvaluationContext &evaluationContext) override
    {
        return m_target->evaluate(elements, context, evaluationContext);
    }

private:
    std::shared_ptr<zalt::Evaluator> m_target;
};

} // namespace

std::unique_ptr<zalt::Evaluator> forwardingTo(std::shared_ptr<zalt::Evaluator> evaluator)
{
    return std::make_unique<ForwardingEvaluator>(std::move(evaluator));
}

bool onMainThread()
{
    return QThread::currentThread() == coreApplication()->thread();
}

bool MainLoop::runUntil(const std::function<bool()> &done, int timeoutMs)
{
    QEventLoop loop;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, &loop, &QEventLoop::quit);
    deadline.start(timeoutMs);
    {
        const std::lock_guard lock(m_mutex);
        m_loop = &loop;
    }
    // The condition is checked before each run of the loop, so one that already holds returns
    // without running it. Each notify or the single-shot deadline ends one exec().
    while (!done() && deadline.isActive())
        loop.exec();
    {
        const std::lock_guard lock(m_mutex);
        // This is cleared before the local loop is destroyed, so a late notify finds no loop to
        // quit.
        m_loop = nullptr;
    }
    // Checks once more after the deadline, so the result reflects the final state.
    return done();
}

void MainLoop::notify()
{
    // Quitting a loop is safe from any thread.
    const std::lock_guard lock(m_mutex);
    // With no runUntil in progress, notify does nothing; the next runUntil checks the condition
    // before waiting.
    if (m_loop)
        m_loop->quit();
}

void MainLoop::drain()
{
    // Dispatches the events posted to objects of the calling thread, which here is the main
    // thread.
    QCoreApplication::sendPostedEvents();
}

std::optional<zalt::ElementList> GateEvaluator::evaluate(const zalt::ElementList &elements, zalt::Context &,
                                                         zalt::EvaluationContext &)
{
    const QString line = elements.attributedText().compoundString();
    {
        std::lock_guard lock(m_mutex);
        // Guarded because lines may be evaluated on worker threads while the test reads
        // linesSeen().
        m_lines.append(line);
    }
    if (line.contains(QStringLiteral("wait"))) {
        // Entry is signalled before blocking, so waitUntilHeld returns while this line is still
        // held; each open() releases exactly one held line.
        m_entered.release();
        m_released.acquire();
    }
    // No line ever gets a result from this evaluator.
    return std::nullopt;
}

bool GateEvaluator::waitUntilHeld()
{
    // Each call takes one entry count, so each held line is awaited once; the limit is 5000 ms.
    return m_entered.tryAcquire(1, 5000);
}

QStringList GateEvaluator::linesSeen() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
}

void RecordingDelegate::record(const QString &event)
{
    // The flag stays set once any report arrives off the main thread.
    calledOffMainThread |= !onMainThread();
    events.append(event);
    m_loop.notify();
}

void RecordingDelegate::zaltEngineGlobalContextUpdated(const zalt::ContextPtr &context)
{
    // The snapshot is stored before the event, so a test that sees "context" also finds its
    // snapshot.
    contexts.append(context);
    record(QStringLiteral("context"));
}

void RecordingDelegate::zaltEngineLog(const QString &message)
{
    record(QStringLiteral("log ") + message);
}

void RecordingDelegate::zaltEngineWorkerBuildCompleted()
{
    record(QStringLiteral("completed"));
}

void RecordingDelegate::zaltEngineUpdated()
{
    record(QStringLiteral("updated"));
}

QString textOf(const zalt::ZaltEngine::Result &result)
{
    // Lines are joined with no separator between them.
    QString text;
    for (const auto &line : result.lines)
        text += line.attributedText.compoundString();
    return text;
}

QString textOf(const zalt::ZaltEngine::Answer &answer)
{
    QString text;
    for (const auto &line : answer.lines)
        text += line.attributedText.compoundString();
    return text;
}

QString textOf(const zalt::CalculatorMultilineResult &result)
{
    QString text;
    // Multiline results carry their text in formattedString rather than attributedText.
    for (const auto &line : result.lines)
        text += line.formattedString.compoundString();
    return text;
}

} // namespace enginetest
