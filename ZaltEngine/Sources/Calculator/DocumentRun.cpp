#include "Calculator/DocumentRun.h"

#include "Calculator/CancelableOperation.h"
#include "Calculator/KeptDocument.h"
#include "Operations/OperationCalculator.h"
#include "Reading/Totals.h"

#include <limits>

namespace zalt {

namespace {

// Whether a line read one of the keys the run writes as it goes ("prev_result", "prev_results",
// "grand_total") or at its end.
bool readsRunKeys(const Dictionary &dependencies)
{
    return dependencies.contains(Context::prevResultKey) || dependencies.contains(Context::prevResultsKey) ||
           dependencies.contains(Context::grandTotalKey) ||
           dependencies.contains(Context::grandTotalFormattedKey);
}

} // namespace

// The results of a document run, for the dependencies of its lines, which the run hands to its
// context in stretches rather than line by line: read in place while the run goes on (its
// list never grows then), from the finished list once it has ended.
class DocumentRun::RunLines {
public:
    explicit RunLines(const SharedResults &live) : m_lines(&live) {}
    void finish(const SharedResults &lines)
    {
        m_finished = lines;
        m_lines = &m_finished;
    }
    const SharedResults &lines() const { return *m_lines; }

private:
    SharedResults m_finished;
    const SharedResults *m_lines;
};

class DocumentRun::LineDependencies final : public DependencySource {
public:
    LineDependencies(std::shared_ptr<const RunLines> lines, qsizetype from, qsizetype to)
        : m_lines(std::move(lines)), m_from(from), m_to(to)
    {
    }
    void forEach(const std::function<void(const Dictionary &)> &visit) const override
    {
        // Visited, the stretch is closed: what the run records from then on comes after it.
        m_visited = true;
        const SharedResults &lines = m_lines->lines();
        for (qsizetype i = m_from; i < m_to; ++i)
            visit(lines.at(i)->dependencies);
    }
    // The lines from `from` up to `to` join the stretch where it ends at `from` and the context
    // has not visited it yet (nothing was recorded since it was handed over).
    bool extend(qsizetype from, qsizetype to)
    {
        if (m_visited || m_to != from)
            return false;
        m_to = to;
        return true;
    }

private:
    const std::shared_ptr<const RunLines> m_lines;
    const qsizetype m_from;
    qsizetype m_to;
    mutable bool m_visited = false;
};

DocumentRun::DocumentRun(Context &context, KeptDocument &kept, const CacheManager::ResultsCache &cache,
                         quint64 cacheClears, OperationCalculator &operations, LineCalculator calculate,
                         WriteSearch lastWrite, const CancelableOperation *operation)
    : m_context(context), m_kept(kept), m_cache(cache), m_cacheClears(cacheClears), m_operations(operations),
      m_calculate(std::move(calculate)), m_lastWrite(std::move(lastWrite)), m_operation(operation),
      m_keys(context), m_lines(std::make_shared<RunLines>(kept.results()))
{
}

DocumentRun::~DocumentRun() = default;

bool DocumentRun::canceled() const
{
    return m_operation && m_operation->isCanceled();
}

bool DocumentRun::run(CalculatorMultilineResult &result)
{
    const qsizetype count = m_kept.lineCount();
    for (qsizetype i = resumeAbove(); i < count; ++i) {
        if (canceled()) {
            m_keys.write();
            finish(i, result);
            return false;
        }
        // A script of a line above added a unit or a function: what was kept may read otherwise.
        if (m_cache.clears() != m_cacheClears)
            m_kept.forget();
        if (takeRest(i))
            break;
        handOverPassed(i);
        if (const qsizetype to = takeStretch(i); to > i) {
            i = to - 1;
            continue;
        }
        const std::optional<bool> taken = takeOrCalculate(i);
        // Stopped within the line: no result of it is shown, kept or cached.
        if (!taken) {
            finish(i, result);
            return false;
        }
        finishLine(i, *taken);
    }
    m_keys.write();
    finish(count, result);
    return !canceled();
}

void DocumentRun::handOverPassed(qsizetype passed)
{
    if (!m_operation)
        return;
    const LineSpan wanted = m_operation->linesWantedEarly();
    if (wanted.isEmpty() || wanted == m_handedOver)
        return;
    if (wanted.end <= passed) {
        m_handedOver = wanted;
        m_operation->linesPassed(wanted, passed, m_kept.results(), m_kept.changes());
        return;
    }
    // Lines the run gets to within a moment wait for it; those far ahead (a jump to the end of a long
    // document) are foreseen, once.
    constexpr qsizetype farAhead = 256;
    if (wanted.first - passed < farAhead || (wanted == m_foreseen && passed < m_foreseeFrom))
        return;
    m_foreseen = wanted;
    m_foreseeFrom = std::numeric_limits<qsizetype>::max();
    if (foresee(wanted, passed))
        m_handedOver = wanted;
}

bool DocumentRun::foresee(LineSpan wanted, qsizetype passed)
{
    // Only a line that assigns or calls a script's function changes what the lines after it read:
    // with none between the run and the lines wanted, they find the data as it is now, but for the
    // run's own keys.
    const qsizetype end = std::min(wanted.end, m_kept.lineCount());
    if (wanted.first >= end || m_anyLineMayWrite)
        return false;
    // Searched once: the lines a search found free of marks stay so, and a scroll searches only the
    // lines it adds.
    const bool known = m_unwritten.first <= passed && passed <= m_unwritten.end;
    if (const qsizetype from = known ? m_unwritten.end : passed; from < wanted.first) {
        const std::optional<qsizetype> at = m_lastWrite(m_kept.linesText(from, wanted.first));
        m_anyLineMayWrite = !at;
        if (!at)
            return false;
        if (*at >= 0) {
            m_foreseeFrom = m_kept.lineAt(from, *at) + 1;
            m_unwritten = {m_foreseeFrom, wanted.first};
            return false;
        }
        m_unwritten = {known ? m_unwritten.first : passed, wanted.first};
    }
    Context ahead;
    ahead.replaceData(m_context.data());
    QList<SharedCalculatorResult> lines;
    for (qsizetype i = wanted.first; i < end; ++i) {
        SharedCalculatorResult line = m_calculate(m_kept.lineText(i), ahead);
        // Stopped within the line, or the line reads the run's own keys: the run has them later.
        if (line.isNull() || readsRunKeys(line->dependencies))
            break;
        lines.append(std::move(line));
    }
    if (!lines.isEmpty() && !canceled())
        m_operation->linesForeseen({wanted.first, wanted.first + lines.size()}, lines, m_kept.lineCount());
    return lines.size() == wanted.end - wanted.first;
}

qsizetype DocumentRun::resumeAbove()
{
    // The lines before the first one the last run calculated, unchanged, leave the data that run
    // had there: taken up at once rather than each line's writes again. Not where a delegate is
    // told of every write.
    if (!m_keys.deferrable())
        return 0;
    const qsizetype first = m_kept.resumeLine();
    if (first > 0) {
        m_context.replaceData(m_kept.resumeData());
        m_keys.read();
        m_kept.resume();
    }
    return first;
}

bool DocumentRun::takeRest(qsizetype index)
{
    // The rest as the last run left it, once nothing before it differs (a line's edit
    // calculated): its data at the end, with this run's list of values.
    if (!m_keys.deferrable() || !m_kept.restIsKept(index, m_keys.value(RunKeys::GrandTotal)))
        return false;
    const ValuesList values =
        m_kept.valuesAfter(index, m_kept.lineCount(), m_keys.value(RunKeys::PrevResults).valuesList());
    m_context.replaceData(m_kept.endData());
    m_keys.read();
    m_keys.set(RunKeys::PrevResults, values);
    m_kept.takeRest();
    return true;
}

qsizetype DocumentRun::takeStretch(qsizetype index)
{
    // Lines taken up as a stretch, which read nothing that changed and write what they wrote in
    // the kept run: the run's keys after them are the kept run's, set once.
    if (!m_keys.defers(RunKeys::PrevResult) || !m_keys.defers(RunKeys::PrevResults))
        return index;
    const qsizetype to =
        m_kept.takeStretch(index, m_keys.value(RunKeys::GrandTotal), m_keys.defers(RunKeys::GrandTotal));
    if (to == index)
        return index;
    for (const qsizetype line : m_kept.stretchUpdates())
        m_context.add(m_kept.result(line).updates, false);
    m_keys.set(RunKeys::PrevResult, m_kept.result(to - 1).value);
    m_keys.set(RunKeys::PrevResults,
               m_kept.valuesAfter(index, to, m_keys.value(RunKeys::PrevResults).valuesList()));
    if (m_kept.stretchAdds())
        m_keys.setGrandTotalKept(m_kept.grandTotalAfter(to - 1));
    return to;
}

std::optional<bool> DocumentRun::takeOrCalculate(qsizetype index)
{
    if (m_kept.take(index, m_keys.value(RunKeys::GrandTotal))) {
        const CalculatorResult &kept = m_kept.result(index);
        if (!kept.updates.isEmpty()) {
            m_keys.write();
            m_context.add(kept.updates, false);
            m_keys.read();
        }
        return true;
    }
    m_keys.write();
    m_kept.keepDataBefore(index, m_context.data());
    SharedCalculatorResult calculated = m_calculate(m_kept.lineText(index), m_context);
    if (canceled())
        return std::nullopt;
    m_keys.read();
    m_kept.setResult(index, std::move(calculated));
    return false;
}

void DocumentRun::finishLine(qsizetype index, bool taken)
{
    const CalculatorResult &line = m_kept.result(index);
    m_keys.set(RunKeys::PrevResult, line.value);
    m_keys.set(RunKeys::PrevResults,
               m_kept.valuesAfter(index, m_keys.value(RunKeys::PrevResults).valuesList()));
    // The grand total holds each amount once (reading::addsToGrandTotal()).
    const quint64 recordings = m_context.dependencyRecordings();
    const bool addsToTotal = taken ? m_kept.keptAddsToTotal(index)
                                   : reading::addsToGrandTotal(line.value, line.restatesLinesAbove);
    if (addsToTotal)
        addToTotal(index, line.value);
    m_keys.grandTotalMoved(m_kept.finishLine(index, taken, addsToTotal, m_keys.value(RunKeys::GrandTotal),
                                             m_context.dependencyRecordings() == recordings));
}

void DocumentRun::addToTotal(qsizetype index, const Value &value)
{
    const Value *totalValue = m_keys.value(RunKeys::GrandTotal).value();
    if (!totalValue) {
        m_keys.set(RunKeys::GrandTotal, value);
        return;
    }
    if (const IsEquatable *keptTotal = m_kept.keptGrandTotal(index)) {
        m_keys.setGrandTotalKept(*keptTotal);
        return;
    }
    // The addition reads none of the run's own keys and writes nothing into the run's data
    // (operations only read it), so their writes may wait on. Where they cannot, the context has
    // a delegate, scripts may write it meanwhile.
    const bool settle = !m_keys.deferrable();
    if (settle)
        m_keys.write();
    recordDependencies(index + 1);
    const Value total = *totalValue;
    // Amounts of two kinds (plain numbers and miles, km and kg) leave the document without a total
    // rather than with the sum of the lines after them: the total stays refused, naming the line
    // that differs.
    const Value sum = m_operations.addToTotal(total, value, index + 1, m_context);
    if (settle)
        m_keys.read();
    m_keys.set(RunKeys::GrandTotal, IsEquatable(sum));
}

void DocumentRun::recordDependencies(qsizetype to)
{
    if (to > m_unrecorded && !(m_lastStretch && m_lastStretch->extend(m_unrecorded, to))) {
        m_lastStretch = std::make_shared<LineDependencies>(m_lines, m_unrecorded, to);
        m_context.addDependencies(m_lastStretch);
    }
    m_unrecorded = to;
}

void DocumentRun::finish(qsizetype done, CalculatorMultilineResult &result)
{
    recordDependencies(done);
    const ValuesList *values = m_keys.value(RunKeys::PrevResults).valuesList();
    result.lines = CalculatorResultList(
        m_kept.end(done, values, done == m_kept.lineCount() ? &m_context.data() : nullptr));
    result.changes = m_kept.changes();
    m_lines->finish(result.lines.shared());
}

} // namespace zalt
