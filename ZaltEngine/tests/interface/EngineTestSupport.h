#pragma once

// Helpers for tests of the engine's threads: the application object whose event loop is the
// main queue, waits in that loop, a gate that holds a document run inside a line, and a
// delegate that records what the engine reports.
#include "Core/CalculatorResult.h"
#include "Evaluation/Evaluator.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QSemaphore>
#include <QStringList>
#include <QThread>
#include <QThreadPool>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>

namespace enginetest {

// What a program hands an engine that tells the time by `clock` and fetches nothing.
inline zalt::ZaltEngineOptions optionsWithClock(std::shared_ptr<platform::Clock> clock)
{
    zalt::ZaltEngineOptions options;
    options.clock = std::move(clock);
    return options;
}

// Made once, on the first call, and kept for the whole process.
QCoreApplication *coreApplication();

bool onMainThread();

// Runs the main thread's event loop until a condition holds. Work that runs in the loop, or on
// another thread, calls notify() when it may have made the condition true.
class MainLoop {
public:
    // True when `done` holds; false once `timeoutMs` passed without it.
    bool runUntil(const std::function<bool()> &done, int timeoutMs = 10000);
    void notify();
    // Runs the events already posted to the main thread (and those they post meanwhile).
    static void drain();

private:
    // The loop running, which a notify() from another thread must not reach once it is gone.
    std::mutex m_mutex;
    QEventLoop *m_loop = nullptr;
};

// An evaluator that records every line it sees and holds a line containing "wait" until the
// test opens the gate: while it holds, the document run keeps the engine-wide lock.
class GateEvaluator final : public zalt::Evaluator {
public:
    std::optional<zalt::ElementList> evaluate(const zalt::ElementList &elements, zalt::Context &context,
                                              zalt::EvaluationContext &evaluationContext) override;

    // Blocks until a run waits at the gate; false after five seconds without one.
    bool waitUntilHeld();
    // Lets one held line go on.
    void open() { m_released.release(); }
    QStringList linesSeen() const;

private:
    mutable std::mutex m_mutex;
    QStringList m_lines;
    QSemaphore m_entered;
    QSemaphore m_released;
};

// An evaluator for a calculator's list that passes every call on to `evaluator`, which the test
// keeps (the list owns what it holds).
std::unique_ptr<zalt::Evaluator> forwardingTo(std::shared_ptr<zalt::Evaluator> evaluator);

// Records the engine's reports as readable events, in order: "log <text>", "completed",
// "updated", "context"; the snapshots of global-context changes are kept.
class RecordingDelegate final : public zalt::ZaltEngineDelegate {
public:
    explicit RecordingDelegate(MainLoop &loop) : m_loop(loop) {}

    void zaltEngineGlobalContextUpdated(const zalt::ContextPtr &context) override;
    void zaltEngineLog(const QString &message) override;
    void zaltEngineWorkerBuildCompleted() override;
    void zaltEngineUpdated() override;

    // Main thread only, except `logs` for synchronous calculations.
    QStringList events;
    QList<zalt::ContextPtr> contexts;
    bool calledOffMainThread = false;

    int count(const QString &event) const { return static_cast<int>(events.count(event)); }

private:
    void record(const QString &event);

    MainLoop &m_loop;
};

// The text a result was computed for: its lines' texts, joined (of an answer: the lines it holds).
QString textOf(const zalt::ZaltEngine::Result &result);
QString textOf(const zalt::ZaltEngine::Answer &answer);
QString textOf(const zalt::CalculatorMultilineResult &result);

// A fixture with an engine and a delegate that records its reports. Tear-down waits for the
// engine's background work and runs what it posted, so that nothing reports into the next test.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        coreApplication();
        engine = std::make_unique<zalt::ZaltEngine>();
        delegate = std::make_shared<RecordingDelegate>(loop);
        engine->setDelegate(delegate);
    }

    void TearDown() override
    {
        engine.reset();
        QThreadPool::globalInstance()->waitForDone();
        MainLoop::drain();
    }

    MainLoop loop;
    std::unique_ptr<zalt::ZaltEngine> engine;
    std::shared_ptr<RecordingDelegate> delegate;
};

} // namespace enginetest
