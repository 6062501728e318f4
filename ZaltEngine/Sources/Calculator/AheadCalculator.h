#pragma once

#include "AheadWork.h"

#include "ZaltEngine/CalculatorResult.h"

#include <QSet>

#include <array>
#include <memory>
#include <optional>
#include <vector>

namespace zalt {

class CacheManager;
class Calculator;
class CancellableOperation;
class Context;
class KeptDocument;

// Calculates the lines of a long document ahead of its run, on a few threads at once, for the
// per-line result cache. A line's result made ahead is taken when every dependency it recorded
// holds as the run reaches the line, as a cached one would be, and stored in the cache then; the
// line is calculated in its turn otherwise (it reads a variable defined above, the lines above
// or the grand total).
//
// Only lines the run is sure to calculate are taken: not lined up with the kept run, and with no
// result cached under their text. Each is calculated by a thread in ahead mode (see AheadWork.h)
// on a copy of the run's data before its first line, with what the lines above it wrote as far
// as that is known by then (made ahead, or calculated by the run): a guess, which the cache's
// test checks at the line. A line that would run a script, look up a place or read the lines
// above gives up and is left to the run. What a line calculated ahead makes is made as a
// calculated line's result is stored (compact, without a script log), on its thread, so that
// the run's thread only tests and stores it.
//
// The run goes on while the threads calculate: as it reaches a line of theirs (reach()), it
// takes up what was made for it where that holds (takeUpReached()), or else stores it and asks
// the cache as ever (storeReached()); it waits a little for a line under way, and calculates in
// its turn a line no thread has taken yet (which the threads then pass by) or one still under
// way after the wait. Meanwhile the run changes nothing the threads read (see ahead::Keeps). Where the
// calculator has scripts, whose functions may change what the threads read, every line is made
// ahead before the run's first.
//
// Threads: calculate() and the rest are called by the document run, under the engine-wide lock.
// No other thread works for the run once endRun() has returned, which is prompt when the run is
// superseded. The threads are a pool shared by the calculators of the process, so that what
// each keeps per thread (compiled patterns, word iterators) serves every calculator.
class AheadCalculator {
public:
    // Threads besides the run's own that a calculator uses by default: from the machine.
    static int defaultThreads();
    // Lines a run must have to calculate by default before it is worth the threads' start.
    static constexpr int kDefaultMinimumLines = 48;
    // Starts `threads` threads of the pool, if there are not that many yet, for a run to come,
    // while the caller goes on. A thread made as a run begins waits for a processor of its own on
    // a busy machine, often for milliseconds, while one that waits for work already starts on it
    // at once.
    static void startThreads(int threads);

    // `threads` besides the run's (0: never ahead); a run calculates ahead from `minimumLines`
    // lines to calculate (1: any).
    AheadCalculator(Calculator &calculator, int threads, int minimumLines);
    ~AheadCalculator();
    AheadCalculator(const AheadCalculator &) = delete;
    AheadCalculator &operator=(const AheadCalculator &) = delete;

    int threads() const { return m_threads; }

    // Starts calculating ahead the lines of the run `kept` has begun, when there are enough of
    // them, on the data of `context` (the run's, before its first line). Reads `operation`'s
    // cancelled flag.
    void calculate(const KeptDocument &kept, const Context &context, const CancellableOperation *operation);
    // The run is about to calculate its line `line` (not taken from the kept run). Returns the
    // line's text where it was listed, or null. What was made for it ahead, if anything, waits
    // for takeUpReached() or storeReached().
    const QString *reach(qsizetype line);
    // What was made ahead for the line reached, where its dependencies hold in `data`, the
    // run's data as it stands but for the run's own keys ("prev_result", "prev_results",
    // "grand_total"), whose writes may wait: a result that read one of them is not taken here.
    // The result goes into the cache under its line and counts as taken up; null otherwise.
    SharedCalculatorResult takeUpReached(const Dictionary &data);
    // What was made ahead for the line reached and not taken up goes into the cache, where the
    // run asks for the line as ever (see takeUp()).
    void storeReached();
    // The run calculated the line it reached last: `result`.
    void calculated(const CalculatorResult &result);
    // Whether `result`, found in the cache, was made ahead in this run and is taken up for the
    // first time: the run treats it as calculated then. Each is taken up once.
    bool takeUp(const CalculatorResult &result);
    // The run has ended: no thread works for it any more, what it made ahead and did not take
    // up leaves the cache (the run in order would not have made it), and nothing made ahead
    // counts as such any more.
    void endRun();

private:
    struct Batch;
    // Calculates the next line of the batch no one has taken on this thread; false when none is
    // left or the run was superseded.
    static bool calculateNext(Batch &batch);
    // The threads take no more lines; returns once none works for the run.
    void close();
    // While the run waits for a line under way: the next line no one has taken, calculated on
    // this thread as the threads do; false when none is left.
    bool help();
    // Line `index` of the batch, made ahead, into the cache.
    void store(qsizetype index);
    // The run reached one more line a thread took: past the first few, where most of them were
    // thrown away, the threads stop.
    void judge();

    Calculator &m_calculator;
    const int m_threads;
    const int m_minimumLines;
    // The run's lines while threads may calculate them, and the run's place among them.
    std::shared_ptr<Batch> m_batch;
    qsizetype m_reached = 0;
    // The line of the batch the run calculates in its turn, or -1.
    qsizetype m_calculating = -1;
    // The line of the batch reached whose result made ahead waits, or -1.
    qsizetype m_reachedMade = -1;
    // The ids of the run's own keys in the cache's key table, for this run.
    std::array<int32_t, 3> m_runKeys = {};
    // Lines a thread took that the run reached, and results it took up: where most made are
    // thrown away, the lines hang on each other and the threads stop.
    qsizetype m_made = 0;
    qsizetype m_takenUp = 0;
    // What the run's thread keeps while the threads calculate (see ahead::Keeps).
    std::unique_ptr<ahead::Keeps> m_keeps;
    std::optional<ahead::KeepsScope> m_keepsScope;
    // What it keeps for the lines it calculates as the threads do (see help()).
    std::unique_ptr<ahead::Keeps> m_helperKeeps;
    // What this run made ahead, stored and has not taken up; the results are held until the
    // run ends, so that none of their addresses is reused meanwhile.
    QSet<const CalculatorResult *> m_waiting;
    std::vector<SharedCalculatorResult> m_results;
};

} // namespace zalt
