#include "AheadCalculator.h"

#include "AheadWork.h"
#include "Calculator.h"
#include "CalculatorParts.h"
#include "KeptDocument.h"

#include <QThread>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace zalt {

namespace {

// More threads than this gain nothing on a document: the run's own part (taking up the results
// in order, storing them) stays.
constexpr int kMaxThreads = 7;

// Lines stored before the threads judge whether going on ahead pays (see calculate()).
constexpr qsizetype kLinesBeforeJudging = 32;

// Threads that stay: each keeps its compiled patterns and text iterators from one run (and one
// calculator) to the next, as the process does with the patterns. A task runs on an idle thread,
// or on a new one while there are fewer than kMaxThreads. Shared by the calculators of the
// process and never taken down: an idle thread holds nothing of any calculator.
class WorkerThreads {
public:
    static WorkerThreads &shared()
    {
        static WorkerThreads *const threads = new WorkerThreads;
        return *threads;
    }

    void start(std::function<void()> task)
    {
        const std::lock_guard lock(m_mutex);
        m_tasks.push_back(std::move(task));
        if (m_idle < static_cast<int>(m_tasks.size()) && m_threads < kMaxThreads) {
            ++m_threads;
            std::thread([this] { serve(); }).detach();
        }
        m_wake.notify_one();
    }

private:
    void serve()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_tasks.empty(); });
            --m_idle;
            std::function<void()> task = std::move(m_tasks.front());
            m_tasks.pop_front();
            lock.unlock();
            task();
            task = nullptr;
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_tasks;
    int m_threads = 0;
    int m_idle = 0;
};

} // namespace

// One run's lines and what the threads make of them. Shared with the tasks handed to the pool:
// a task that starts after the run stopped waiting touches nothing else.
struct AheadCalculator::Batch {
    Calculator *calculator = nullptr;
    const CancellableOperation *operation = nullptr;
    // The run's data before its first line, lent to each line in turn.
    std::shared_ptr<Context> data;
    QStringList lines;
    std::vector<std::optional<CalculatorResult>> results;
    // Whether each line is done (its result made, or given up).
    std::unique_ptr<std::atomic<bool>[]> done;
    std::atomic<qsizetype> next{0};

    std::mutex mutex;
    std::condition_variable idle;
    bool closed = false;
    int running = 0;
};

namespace {

// A line calculated ahead stops when the run is superseded or the line gave up.
class AheadOperation final : public CancellableOperation {
public:
    explicit AheadOperation(const CancellableOperation *run) : m_run(run) {}
    bool isCancelled() const override { return ahead::givenUp() || (m_run && m_run->isCancelled()); }

private:
    const CancellableOperation *m_run;
};

} // namespace

int AheadCalculator::defaultThreads()
{
    return std::clamp(QThread::idealThreadCount() - 1, 0, 3);
}

AheadCalculator::AheadCalculator(Calculator &calculator, int threads, int minimumLines)
    : m_calculator(calculator), m_threads(std::clamp(threads, 0, kMaxThreads)),
      m_minimumLines(std::max(minimumLines, 1))
{
}

AheadCalculator::~AheadCalculator() = default;

void AheadCalculator::calculate(const KeptDocument &kept, const Context &context,
                                const CancellableOperation *operation)
{
    endRun();
    CacheManager &cacheManager = m_calculator.cacheManager();
    if (m_threads == 0 || !cacheManager.enabled() || !cacheManager.cache().enabled())
        return;

    // The lines the run will calculate: neither kept nor cached. A text written twice is
    // calculated once.
    auto batch = std::make_shared<Batch>();
    QSet<QString> seen;
    const qsizetype count = kept.lineCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (kept.hasKeptLine(i))
            continue;
        QString line = kept.lineText(i);
        if (seen.contains(line) || cacheManager.cache().hasEntry(line))
            continue;
        seen.insert(line);
        batch->lines.append(std::move(line));
    }
    const qsizetype lines = batch->lines.size();
    if (lines < m_minimumLines)
        return;

    batch->calculator = &m_calculator;
    batch->operation = operation;
    batch->data = context.copyContext();
    batch->results.resize(static_cast<size_t>(lines));
    batch->done = std::make_unique<std::atomic<bool>[]>(static_cast<size_t>(lines));
    m_calculator.prepareAhead(batch->lines.front(), *batch->data);

    const int helpers = static_cast<int>(std::min<qsizetype>(m_threads, lines - 1));
    for (int t = 0; t < helpers; ++t) {
        WorkerThreads::shared().start([batch] {
            {
                const std::lock_guard lock(batch->mutex);
                if (batch->closed)
                    return;
                ++batch->running;
            }
            while (calculateNext(*batch)) {
            }
            const std::lock_guard lock(batch->mutex);
            if (--batch->running == 0)
                batch->idle.notify_all();
        });
    }

    // This thread calculates lines too, and between them stores what is done, in line order as
    // the run would have: the cache's order of use stays alike, and the keys are interned here.
    m_made.reserve(static_cast<size_t>(lines));
    qsizetype stored = 0;
    // Names the lines stored so far write, and how many of those lines read one written above
    // them or gave up: where most do, the document's lines hang on each other (a chain of
    // variables, running sums) and what is made ahead is thrown away in the run, so the threads
    // stop taking lines.
    QSet<QString> written;
    qsizetype wasted = 0;
    const auto store = [&] {
        for (; stored < lines && batch->done[static_cast<size_t>(stored)].load(std::memory_order_acquire);
             ++stored) {
            if (stored + 1 == kLinesBeforeJudging && 2 * wasted > stored)
                batch->next.store(lines, std::memory_order_relaxed);
            std::optional<CalculatorResult> &made = batch->results[static_cast<size_t>(stored)];
            if (!made) {
                ++wasted;
                continue;
            }
            const Dictionary &dependencies = made->dependencies;
            for (auto it = dependencies.cbegin(); it != dependencies.cend(); ++it) {
                if (written.contains(it.key())) {
                    ++wasted;
                    break;
                }
            }
            const Dictionary &updates = made->updates;
            for (auto it = updates.cbegin(); it != updates.cend(); ++it)
                written.insert(it.key());
            cacheManager.compact(*made);
            SharedCalculatorResult shared(std::move(*made));
            cacheManager.store(shared, batch->lines.at(stored));
            m_waiting.insert(&*shared);
            m_made.push_back(std::move(shared));
        }
    };
    do {
        store();
    } while (calculateNext(*batch));
    {
        std::unique_lock lock(batch->mutex);
        batch->closed = true;
        batch->idle.wait(lock, [&] { return batch->running == 0; });
    }
    store();
    // The run's data goes back to the run alone, which writes it next.
    batch->data.reset();
}

bool AheadCalculator::calculateNext(Batch &batch)
{
    const qsizetype i = batch.next.fetch_add(1, std::memory_order_relaxed);
    if (i >= batch.lines.size() || (batch.operation && batch.operation->isCancelled()))
        return false;
    const ahead::Scope scope;
    const AheadOperation operation(batch.operation);
    batch.results[static_cast<size_t>(i)] =
        batch.calculator->calculateAhead(batch.lines.at(i), *batch.data, operation);
    batch.done[static_cast<size_t>(i)].store(true, std::memory_order_release);
    return true;
}

bool AheadCalculator::takeUp(const CalculatorResult &result)
{
    const bool taken = !m_waiting.isEmpty() && m_waiting.remove(&result);
    return taken;
}

void AheadCalculator::endRun()
{
    if (!m_waiting.isEmpty()) {
        CacheManager &cacheManager = m_calculator.cacheManager();
        for (const SharedCalculatorResult &made : m_made) {
            if (m_waiting.contains(&*made))
                cacheManager.remove(*made);
        }
    }
    m_waiting.clear();
    m_made.clear();
}

} // namespace zalt
