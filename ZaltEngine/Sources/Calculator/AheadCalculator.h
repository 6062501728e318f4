#pragma once

#include "ZaltEngine/CalculatorResult.h"

#include <QSet>

#include <memory>
#include <vector>

namespace zalt {

class CacheManager;
class Calculator;
class CancellableOperation;
class Context;
class KeptDocument;

// Calculates the lines of a long document ahead of its run, on a few threads at once, into the
// per-line result cache. The run then asks the cache as ever: a line's result made ahead is
// taken when every dependency it recorded holds as the run reaches the line, and the line is
// calculated in its turn otherwise (it reads a variable defined above, the lines above or the
// grand total).
//
// Only lines the run is sure to calculate are taken: not lined up with the kept run, and with no
// result cached under their text. Each is calculated on the run's data as it stands before the
// first line, read-only, by a thread in ahead mode (see AheadWork.h): a line that would run a
// script, look up a place or read the lines above gives up and is left to the run. What a
// line calculated ahead makes is stored as a calculated line's result is (compact, without a
// script log), by the run's thread.
//
// Threads: calculate() and the rest are called by the document run, under the engine-wide lock.
// The run's thread calculates lines too; calculate() returns once no other thread works for it
// any more, promptly when the run is superseded. The threads are a pool shared by the
// calculators of the process, so that what each keeps per thread (compiled patterns, word
// iterators) serves every calculator.
class AheadCalculator {
public:
    // Threads besides the run's own that a calculator uses by default: from the machine.
    static int defaultThreads();
    // Lines a run must have to calculate by default before it is worth the threads' start.
    static constexpr int kDefaultMinimumLines = 48;

    // `threads` besides the run's (0: never ahead); a run calculates ahead from `minimumLines`
    // lines to calculate (1: any).
    AheadCalculator(Calculator &calculator, int threads, int minimumLines);
    ~AheadCalculator();
    AheadCalculator(const AheadCalculator &) = delete;
    AheadCalculator &operator=(const AheadCalculator &) = delete;

    int threads() const { return m_threads; }

    // The lines of the run `kept` has begun, calculated ahead into the cache when there are
    // enough of them, on the data of `context` (the run's, before its first line). Reads
    // `operation`'s cancelled flag.
    void calculate(const KeptDocument &kept, const Context &context, const CancellableOperation *operation);
    // The results made ahead in this run and not taken up yet, for the cache's test (none: null).
    // An empty value recorded for a name means either that the name is none or that it holds
    // the empty value, which a line reads otherwise (a variable set to nothing is still a
    // variable); made ahead where each such name was none, the result holds where each still is.
    const QSet<const CalculatorResult *> *waiting() const
    {
        return m_waiting.isEmpty() ? nullptr : &m_waiting;
    }
    // Whether `result`, found in the cache, was made ahead in this run and is taken up for the
    // first time: the run treats it as calculated then. Each is taken up once.
    bool takeUp(const CalculatorResult &result);
    // The run has ended: what it made ahead and did not take up leaves the cache (the run in
    // order would not have made it), and nothing made ahead counts as such any more.
    void endRun();

private:
    struct Batch;
    // Calculates the batch's next line on this thread; false when none is left or the run was
    // superseded.
    static bool calculateNext(Batch &batch);

    Calculator &m_calculator;
    const int m_threads;
    const int m_minimumLines;
    // What this run made ahead and has not taken up; the results are held until the run ends,
    // so that none of their addresses is reused meanwhile.
    QSet<const CalculatorResult *> m_waiting;
    std::vector<SharedCalculatorResult> m_made;
};

} // namespace zalt
