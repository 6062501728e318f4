#pragma once

#include "Calculator/RunKeys.h"
#include "Core/CacheManager.h"
#include "Core/CalculatorResult.h"

#include <functional>
#include <memory>
#include <optional>

namespace zalt {

class CancelableOperation;
class KeptDocument;
class OperationCalculator;

// One run of a document's lines, in order, on the run's context: each line taken up from the kept
// document where it allows (the lines above a resumed start, stretches of unchanged lines, the
// rest once nothing differs), else calculated; the run's own keys ("prev_result", "prev_results",
// "grand_total") written as it goes; the lines' dependencies handed to the context in stretches,
// before anything else records one, and at the end. Owns the run's own keys and those stretches
// for the length of the run; the context, the kept document and the rest belong to the calculator.
//
// The lines the operation wants early (those on screen) are handed to it as soon as the run has
// passed them all, each time they are other lines, while the run goes on past them. Lines wanted far
// ahead of the run are foreseen instead: calculated at once on a copy of the run's data, when no line
// between the run and them can change what they read (none assigns or names a script's function,
// else as soon as the run has passed the last that does) and they read none of the run's own keys,
// so that they read then what they will read once the run gets there; those up to the first that
// reads the run's keys are handed over at once.
//
// Made, run once and dropped by Calculator::run(), under the engine-wide lock.
class DocumentRun {
public:
    // Calculates one line on the run's context (Calculator::lineResult()): none when stopped.
    using LineCalculator = std::function<SharedCalculatorResult(const QString &line, Context &context)>;
    // Where the last mark of a text stands that makes its line one that may change what the lines
    // after it read, -1 for none (Calculator::lastPossibleWrite()); empty where any line may, and
    // then nothing is foreseen.
    using WriteSearch = std::function<std::optional<qsizetype>(QStringView lines)>;

    // `kept` has begun the run; `cacheClears` is the per-line cache's count of clearings then.
    DocumentRun(Context &context, KeptDocument &kept, const CacheManager::ResultsCache &cache,
                quint64 cacheClears, OperationCalculator &operations, LineCalculator calculate,
                WriteSearch lastWrite, const CancelableOperation *operation);
    ~DocumentRun();
    DocumentRun(const DocumentRun &) = delete;
    DocumentRun &operator=(const DocumentRun &) = delete;

    // Runs the lines into `result` (its lines and changes); false when the operation was cancelled
    // meanwhile, and then the lines done before.
    bool run(CalculatorMultilineResult &result);

private:
    class RunLines;
    class LineDependencies;

    bool canceled() const;
    // Hands the lines wanted early to the operation when every line before `passed` is done, or
    // foresees them when they are far ahead.
    void handOverPassed(qsizetype passed);
    // Calculates lines `wanted` ahead of the run (every line before `passed` is done) and hands
    // them over, where they read what they will read once the run is there; whether all of them.
    // Where a line between may assign, nothing is calculated and m_foreseeFrom is the line after it.
    bool foresee(LineSpan wanted, qsizetype passed);
    // Starts below the lines the kept run left as they are; the first line to look at.
    qsizetype resumeAbove();
    // Takes the rest from line `index` on as the kept run left it, when nothing before it differs.
    bool takeRest(qsizetype index);
    // Takes a stretch of unchanged lines from `index` on; the end of the stretch (`index` for none).
    qsizetype takeStretch(qsizetype index);
    // Takes line `index` up or calculates it: whether it was taken; none when the run stopped
    // within it.
    std::optional<bool> takeOrCalculate(qsizetype index);
    // The run's own keys after line `index`, its value added to the grand total where it goes.
    void finishLine(qsizetype index, bool taken);
    void addToTotal(qsizetype index, const Value &value);
    // The dependencies of the lines before `to` go to the context.
    void recordDependencies(qsizetype to);
    // Ends the run after its first `done` lines.
    void finish(qsizetype done, CalculatorMultilineResult &result);

    Context &m_context;
    KeptDocument &m_kept;
    const CacheManager::ResultsCache &m_cache;
    const quint64 m_cacheClears;
    OperationCalculator &m_operations;
    const LineCalculator m_calculate;
    const WriteSearch m_lastWrite;
    const CancelableOperation *const m_operation;
    RunKeys m_keys;
    std::shared_ptr<RunLines> m_lines;
    qsizetype m_unrecorded = 0;
    std::shared_ptr<LineDependencies> m_lastStretch;
    LineSpan m_handedOver;
    // The lines last foreseen, or to be once the run has passed line m_foreseeFrom.
    LineSpan m_foreseen;
    qsizetype m_foreseeFrom = 0;
    // Lines found to hold no mark of a line that may change what the lines after it read, and
    // whether any line may.
    LineSpan m_unwritten;
    bool m_anyLineMayWrite = false;
};

} // namespace zalt
