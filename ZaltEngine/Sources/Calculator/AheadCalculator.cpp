#include "AheadCalculator.h"

#include "AheadWork.h"
#include "Calculator.h"
#include "CalculatorParts.h"
#include "JSRunner.h"
#include "KeptDocument.h"
#include "WorkerThreads.h"

#include <QHash>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <bit>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <utility>

namespace zalt {

namespace {

// Lines stored before the threads judge whether going on ahead pays (see calculate()).
constexpr qsizetype kLinesBeforeJudging = 32;

// Names written by the lines above that a line made ahead is lent at most (see Batch::dataFor()).
constexpr qsizetype kGuessedNames = 256;

// How long the run waits for a line under way on another thread, once no line is left for it to
// calculate ahead, before it calculates the line itself: somewhat more than most lines take.
constexpr std::chrono::microseconds kLongestWait{50};

} // namespace

// A line of the batch: free, taken by a thread calculating ahead, made there (or given up), or
// taken by the run, which calculates it in its turn, and calculated so.
enum LineState : int { kFree, kTaken, kMade, kRun, kRunDone };

// One run's lines and what the threads make of them. Shared with the tasks handed to the pool:
// a task that starts after the run stopped waiting touches nothing else.
struct AheadCalculator::Batch {
    Calculator *calculator = nullptr;
    const CancellableOperation *operation = nullptr;
    // Room for every line the run may calculate, of which the first `listed` are the batch's,
    // listed by the run while the threads begin on them; `size` once all are.
    std::vector<QString> lines;
    // The run's line of each.
    std::vector<qsizetype> positions;
    std::atomic<qsizetype> listed{0};
    std::atomic<bool> complete{false};
    qsizetype size = 0;
    // What each line made, compact as the cache keeps it, and whether it would be stored
    // under the line's text (its compound string is the line).
    std::vector<SharedCalculatorResult> results;
    std::unique_ptr<bool[]> keyedByLine;
    std::unique_ptr<std::atomic<int>[]> states;
    std::atomic<qsizetype> next{0};

    // The data a line is made on: the run's before its first line, with what the lines above it
    // wrote, as far as they are made. Where a line above writes otherwise in the run, or is not
    // made yet, the guess is wrong and the line is calculated in its turn.
    std::mutex dataMutex;
    std::shared_ptr<Context> data;
    // The data as lent so far (the first: the run's own), held until the run ends: a store
    // another thread has read is never written again (a write finds it shared and copies it),
    // also once that thread has let go of it.
    std::vector<std::shared_ptr<Context>> lent;
    // The lines whose writes `data` holds, but for those still under way when passed: a line
    // whose thread lost its processor for a while must not hold back the guesses of all lines
    // below it. Their writes join once they are done, but for names a line below them wrote
    // since (`writers`: the last line whose write of each name `data` holds). What each line
    // made wrote, once made.
    qsizetype written = 0;
    std::vector<qsizetype> underWay;
    QHash<QString, qsizetype> writers;
    qsizetype guessLimit = 0;
    std::vector<Dictionary> updates;

    bool done(qsizetype line) const
    {
        const int state = states[static_cast<size_t>(line)].load(std::memory_order_acquire);
        return state == kMade || state == kRunDone;
    }

    // What line `line` wrote into the data, but for names a later line there wrote.
    void write(qsizetype line)
    {
        const Dictionary &wrote = updates[static_cast<size_t>(line)];
        if (wrote.isEmpty())
            return;
        bool overwritten = false;
        for (auto it = wrote.cbegin(); it != wrote.cend(); ++it) {
            const auto writer = writers.find(it.key());
            if (writer == writers.end())
                writers.insert(it.key(), line);
            else if (*writer > line)
                overwritten = true;
            else
                *writer = line;
        }
        Dictionary newer;
        if (overwritten) {
            for (auto it = wrote.cbegin(); it != wrote.cend(); ++it) {
                if (writers.value(it.key()) == line)
                    newer.insert(it.key(), it.value());
            }
            if (newer.isEmpty())
                return;
        }
        if (lent.back() == data)
            data = data->copyContext();
        data->add(overwritten ? newer : wrote, false);
    }

    // What the last call under the lock lent, for the calls that need not take it; and whether
    // a line that wrote something was made since that call began, or is left to join.
    std::atomic<const Context *> lentData{nullptr};
    std::atomic<bool> unjoinedWrites{false};

    // A line made that wrote something, for dataFor(); after its state.
    void madeWrites() { unjoinedWrites.store(true, std::memory_order_release); }

    // The data for line `index`, which no one writes from now on; held until the run ends.
    const Context &dataFor(qsizetype index)
    {
        // Nearly every line writes nothing: while no line that wrote something waits to join,
        // the lock would lend the data lent last, so it is not taken (lines passed over join in
        // the next call that takes it).
        if (!unjoinedWrites.load(std::memory_order_acquire)) {
            if (const Context *lentLast = lentData.load(std::memory_order_acquire))
                return *lentLast;
        }
        const std::lock_guard lock(dataMutex);
        // Cleared before the states are read: a line made meanwhile sets it again.
        static_cast<void>(unjoinedWrites.exchange(false, std::memory_order_acq_rel));
        std::erase_if(underWay, [&](qsizetype line) {
            if (!done(line))
                return false;
            write(line);
            return true;
        });
        // A line that writes copies the data it is lent: past a few hundred names written, the
        // lines go on the data as it stands (a long chain of variables would cost each line
        // more than the one before).
        for (; written < index && data->data().size() < guessLimit; ++written) {
            if (done(written))
                write(written);
            else
                underWay.push_back(written);
        }
        // Lines below this one made already, left for a later call.
        if (data->data().size() < guessLimit) {
            const qsizetype taken =
                std::min(next.load(std::memory_order_relaxed), listed.load(std::memory_order_acquire));
            for (qsizetype line = written; line < taken; ++line) {
                if (done(line) && !updates[static_cast<size_t>(line)].isEmpty()) {
                    madeWrites();
                    break;
                }
            }
        }
        if (lent.back() != data)
            lent.push_back(data);
        lentData.store(data.get(), std::memory_order_release);
        return *data;
    }

    std::mutex mutex;
    std::condition_variable idle;
    bool closed = false;
    int running = 0;
};

namespace {

// A line calculated ahead stops when the run is superseded or the line gave up. Made and asked
// on the thread that calculates the line, which asks many times a line.
class AheadOperation final : public CancellableOperation {
public:
    explicit AheadOperation(const CancellableOperation *run) : m_run(run), m_givenUp(ahead::givenUpFlag()) {}
    bool isCancelled() const override { return m_givenUp || (m_run && m_run->isCancelled()); }

private:
    const CancellableOperation *m_run;
    const bool &m_givenUp;
};

} // namespace

int AheadCalculator::defaultThreads()
{
    // Every processor but the run's own, up to the pool's size: now that the threads intern
    // keys into one table and the run stores what they made without re-interning it, seven
    // ahead take the benchmark document faster than four on eight processors.
    return std::clamp(QThread::idealThreadCount() - 1, 0, WorkerThreads::kMaxThreads);
}

void AheadCalculator::startThreads(int threads)
{
    WorkerThreads::shared().reserve(threads);
}

AheadCalculator::AheadCalculator(Calculator &calculator, int threads, int minimumLines)
    : m_calculator(calculator), m_threads(std::clamp(threads, 0, WorkerThreads::kMaxThreads)),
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
    // calculated once. The threads begin once there are enough, while the rest are listed.
    qsizetype room = 0;
    const qsizetype count = kept.lineCount();
    for (qsizetype i = 0; i < count; ++i) {
        if (!kept.hasKeptLine(i))
            ++room;
    }
    if (room < m_minimumLines)
        return;
    auto batch = std::make_shared<Batch>();
    batch->lines.resize(static_cast<size_t>(room));
    batch->positions.resize(static_cast<size_t>(room));
    // The texts listed so far, by their places in the batch: open addressing over their hashes.
    std::vector<qsizetype> seen(std::bit_ceil(static_cast<size_t>(2 * room)), -1);
    qsizetype lines = 0;
    const auto firstListing = [&](const QString &line) {
        const size_t mask = seen.size() - 1;
        for (size_t at = Dictionary::hashOf(line) & mask;; at = (at + 1) & mask) {
            if (seen[at] < 0) {
                seen[at] = lines;
                return true;
            }
            if (batch->lines[static_cast<size_t>(seen[at])] == line)
                return false;
        }
    };
    bool started = false;
    // `most`: the lines there may be.
    const auto start = [&](qsizetype most) {
        started = true;
        batch->calculator = &m_calculator;
        batch->operation = operation;
        batch->data = context.copyContext();
        batch->lent.push_back(batch->data);
        batch->guessLimit = batch->data->data().size() + kGuessedNames;
        batch->results.resize(static_cast<size_t>(room));
        batch->keyedByLine = std::make_unique<bool[]>(static_cast<size_t>(room));
        batch->updates.resize(static_cast<size_t>(room));
        batch->states = std::make_unique<std::atomic<int>[]>(static_cast<size_t>(room));
        m_calculator.prepareAhead(batch->lines.front(), *batch->data);
        m_batch = batch;
        KeyTable &keys = cacheManager.keys();
        m_runKeys = {keys.intern(Context::prevResultKey), keys.intern(Context::prevResultsKey),
                     keys.intern(Context::grandTotalKey)};
        const int helpers = static_cast<int>(std::min<qsizetype>(m_threads, most - 1));
        if (helpers == 0)
            return;
        WorkerThreads::shared().start(
            [batch] {
                {
                    const std::lock_guard lock(batch->mutex);
                    if (batch->closed)
                        return;
                    ++batch->running;
                }
                {
                    ahead::Keeps keeps;
                    const ahead::KeepsScope keepsScope(keeps);
                    while (calculateNext(*batch)) {
                    }
                }
                const std::lock_guard lock(batch->mutex);
                if (--batch->running == 0)
                    batch->idle.notify_all();
            },
            helpers);
    };
    const CacheManager::ResultsCache &cache = cacheManager.cache();
    // An empty cache stays so while the lines are listed: only the run stores.
    const bool cached = cache.count() > 0;
    for (qsizetype i = 0; i < count; ++i) {
        if (kept.hasKeptLine(i))
            continue;
        QString line = kept.lineText(i);
        if ((cached && cache.hasEntry(line)) || !firstListing(line))
            continue;
        batch->lines[static_cast<size_t>(lines)] = std::move(line);
        batch->positions[static_cast<size_t>(lines)] = i;
        batch->listed.store(++lines, std::memory_order_release);
        if (!started && lines == std::max<qsizetype>(m_minimumLines, 2))
            start(room);
    }
    if (!started && lines >= m_minimumLines)
        start(lines);
    batch->size = lines;
    batch->complete.store(true, std::memory_order_release);
    if (!started)
        return;
    // The run stores a result for nearly every line listed.
    cacheManager.cache().reserve(lines);

    // A script's function may change what the threads read (units, functions, operators): the
    // lines are all made before the run's first, this thread calculating some of them too.
    if (m_calculator.jsRunner().hasJsvmContext()) {
        // Where most of the first lines made read a name written by a line above them or gave
        // up, the lines hang on each other (a chain of variables, running sums): what is made
        // ahead is thrown away in the run, so the threads stop taking lines.
        QSet<QString> written;
        qsizetype judged = 0;
        qsizetype wasted = 0;
        const auto judge = [&] {
            for (; judged < kLinesBeforeJudging &&
                   batch->states[static_cast<size_t>(judged)].load(std::memory_order_acquire) == kMade;
                 ++judged) {
                const SharedCalculatorResult &made = batch->results[static_cast<size_t>(judged)];
                if (made.isNull()) {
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
                if (judged + 1 == kLinesBeforeJudging && 2 * wasted > judged + 1)
                    batch->next.store(lines, std::memory_order_relaxed);
            }
        };
        {
            ahead::Keeps keeps;
            const ahead::KeepsScope keepsScope(keeps);
            do {
                judge();
            } while (calculateNext(*batch));
        }
        close();
        return;
    }
    m_keeps = std::make_unique<ahead::Keeps>();
    m_keepsScope.emplace(*m_keeps);
}

bool AheadCalculator::calculateNext(Batch &batch)
{
    for (;;) {
        const qsizetype i = batch.next.fetch_add(1, std::memory_order_relaxed);
        // Ahead of the run's listing (which goes much faster than lines are made): until it
        // lists the line or ends.
        while (i >= batch.listed.load(std::memory_order_acquire)) {
            if (batch.complete.load(std::memory_order_acquire)) {
                if (i >= batch.listed.load(std::memory_order_acquire))
                    return false;
                break;
            }
            std::this_thread::yield();
        }
        if (batch.operation && batch.operation->isCancelled())
            return false;
        // The run may have taken it in its turn.
        int free = kFree;
        std::atomic<int> &state = batch.states[static_cast<size_t>(i)];
        if (!state.compare_exchange_strong(free, kTaken, std::memory_order_relaxed))
            continue;
        const ahead::Scope scope;
        const AheadOperation operation(batch.operation);
        const QString &line = batch.lines.at(i);
        std::optional<CalculatorResult> made =
            batch.calculator->calculateAhead(line, batch.dataFor(i), operation);
        const bool wrote = made && !made->updates.isEmpty();
        if (made) {
            batch.updates[static_cast<size_t>(i)] = made->updates;
            batch.keyedByLine[static_cast<size_t>(i)] = made->formattedString.compoundString() == line;
            // Made shared here, so that the run's thread only takes it up.
            batch.results[static_cast<size_t>(i)] = SharedCalculatorResult(std::move(*made));
        }
        state.store(kMade, std::memory_order_release);
        if (wrote)
            batch.madeWrites();
        return true;
    }
}

const QString *AheadCalculator::reach(qsizetype line)
{
    if (!m_batch)
        return nullptr;
    Batch &batch = *m_batch;
    const qsizetype lines = batch.size;
    while (m_reached < lines && batch.positions[static_cast<size_t>(m_reached)] < line)
        ++m_reached;
    if (m_reached == lines || batch.positions[static_cast<size_t>(m_reached)] != line)
        return nullptr;
    const qsizetype index = m_reached++;
    const QString *text = &batch.lines[static_cast<size_t>(index)];
    std::atomic<int> &state = batch.states[static_cast<size_t>(index)];
    int seen = kFree;
    // No thread has taken it: the run calculates it as ever.
    if (state.compare_exchange_strong(seen, kRun, std::memory_order_acquire)) {
        m_calculating = index;
        return text;
    }
    // Under way on another thread. Where most lines made ahead so far were thrown away, the
    // lines hang on each other (a chain of variables, running sums), and so, likely, does this
    // one: the run calculates it at once. Otherwise this thread meanwhile calculates lines
    // further down as the threads do; with none left, it waits for about as long as a line
    // takes, then calculates the line itself (the thread may have lost its processor to another
    // process for a while).
    // A line the run calculates itself although a thread took it counts as one thrown away.
    if (seen == kTaken && 2 * m_takenUp < m_made) {
        judge();
        return text;
    }
    while (seen == kTaken && m_keepsScope && help())
        seen = state.load(std::memory_order_acquire);
    if (seen == kTaken) {
        const auto until = std::chrono::steady_clock::now() + kLongestWait;
        while ((seen = state.load(std::memory_order_acquire)) == kTaken) {
            if (std::chrono::steady_clock::now() > until) {
                judge();
                return text;
            }
        }
    }
    judge();
    m_reachedMade = index;
    return text;
}

void AheadCalculator::judge()
{
    // Where most of the first lines made ahead are thrown away, the threads stop taking lines.
    if (m_made == kLinesBeforeJudging && m_keepsScope && 2 * m_takenUp < m_made)
        close();
    ++m_made;
}

bool AheadCalculator::help()
{
    if (!m_helperKeeps)
        m_helperKeeps = std::make_unique<ahead::Keeps>();
    const ahead::KeepsScope keepsScope(*m_helperKeeps);
    return calculateNext(*m_batch);
}

void AheadCalculator::store(qsizetype index)
{
    SharedCalculatorResult &made = m_batch->results[static_cast<size_t>(index)];
    if (made.isNull())
        return;
    m_calculator.cacheManager().store(made, m_batch->lines.at(index));
    m_waiting.insert(&*made);
    m_results.push_back(std::move(made));
}

SharedCalculatorResult AheadCalculator::takeUpReached(const Dictionary &data)
{
    if (m_reachedMade < 0)
        return SharedCalculatorResult();
    const size_t index = static_cast<size_t>(m_reachedMade);
    SharedCalculatorResult &made = m_batch->results[index];
    CacheManager &cacheManager = m_calculator.cacheManager();
    // As the cache would give it for the line: stored under the line's text, newest, and
    // holding in the run's data.
    if (made.isNull() || !m_batch->keyedByLine[index] || !cacheManager.cache().enabled() ||
        !cacheManager.holds(*made, data, m_runKeys))
        return SharedCalculatorResult();
    m_reachedMade = -1;
    SharedCalculatorResult taken = std::move(made);
    cacheManager.storeUnder(taken, m_batch->lines[index]);
    ++m_takenUp;
    return taken;
}

void AheadCalculator::storeReached()
{
    if (m_reachedMade < 0)
        return;
    store(std::exchange(m_reachedMade, -1));
}

void AheadCalculator::calculated(const CalculatorResult &result)
{
    if (m_calculating < 0)
        return;
    const size_t index = static_cast<size_t>(m_calculating);
    m_calculating = -1;
    // What the line wrote, for the lines below it that are made from now on.
    const std::lock_guard lock(m_batch->dataMutex);
    m_batch->updates[index] = result.updates;
    m_batch->states[index].store(kRunDone, std::memory_order_release);
    if (!result.updates.isEmpty())
        m_batch->madeWrites();
}

bool AheadCalculator::takeUp(const CalculatorResult &result)
{
    const bool taken = !m_waiting.isEmpty() && m_waiting.remove(&result);
    if (taken)
        ++m_takenUp;
    return taken;
}

void AheadCalculator::close()
{
    if (!m_batch)
        return;
    Batch &batch = *m_batch;
    batch.next.store(batch.lines.size(), std::memory_order_relaxed);
    {
        std::unique_lock lock(batch.mutex);
        batch.closed = true;
        batch.idle.wait(lock, [&] { return batch.running == 0; });
    }
    // The run's data goes back to the run alone, which writes it next.
    {
        const std::lock_guard lock(batch.dataMutex);
        batch.data.reset();
        batch.lent.clear();
    }
    // What the run changes from now on, no other thread reads.
    m_keepsScope.reset();
    m_keeps.reset();
    m_helperKeeps.reset();
}

void AheadCalculator::endRun()
{
    close();
    m_batch.reset();
    m_calculating = -1;
    m_reachedMade = -1;
    m_reached = 0;
    m_made = 0;
    m_takenUp = 0;
    if (!m_waiting.isEmpty()) {
        CacheManager &cacheManager = m_calculator.cacheManager();
        for (const SharedCalculatorResult &made : m_results) {
            if (m_waiting.contains(&*made))
                cacheManager.remove(*made);
        }
    }
    m_waiting.clear();
    m_results.clear();
}

} // namespace zalt
