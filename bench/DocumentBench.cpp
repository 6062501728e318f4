// Whole-document evaluation: the 1,000-line mixed document uncached, one edited line through the engine
// (at 1,000, 10,000 and 100,000 distinct lines), the memory each kept line costs, and memory over many
// edits.
//   zalt-bench --benchmark_filter='Document|KeptLine' --benchmark_repetitions=5
//              --benchmark_report_aggregates_only=true
// Process start-up and the first pass of a fresh process are timed from outside by
// bench/process-figures.sh; the calculator's set-up, its largest part, is timed here too.
#include "BenchSupport.h"

#include "ZaltEngine/Context.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

using namespace zaltbench;

// A new calculator for every pass (made outside the timing): every cache starts empty, while
// the process (libraries, ICU data, compiled patterns shared by calculators) is warm.
void BM_MixedDocumentUncached(benchmark::State &state)
{
    const zalt::ZaltEngineOptions options;
    const QString text = mixedDocument();
    for (auto _ : state) {
        state.PauseTiming();
        auto calculator = newCalculator(options);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(*calculator, text));
        state.PauseTiming();
        calculator->stop();
        calculator.reset();
        state.ResumeTiming();
    }
}

BENCHMARK(BM_MixedDocumentUncached)->Unit(benchmark::kMillisecond);

// A calculator built and set up, as a process does before its first pass, and taken down (which
// waits for what its set-up left running). In a warm process: the set-up's own work, without the
// first use of memory and code a fresh process adds.
void BM_CalculatorSetUp(benchmark::State &state)
{
    for (auto _ : state) {
        auto calculator = newCalculator();
        calculator->stop();
        calculator.reset();
    }
}
BENCHMARK(BM_CalculatorSetUp)->Unit(benchmark::kMillisecond)->UseRealTime();

// One keystroke's road through the engine: an edit of one line in the middle (a text never seen
// before, a calculation no other line depends on) goes in as the edit alone, and the answer to it
// comes out, with every other line unchanged. The engine's worker runs on this thread, so the CPU
// time is all of the engine's work for the edit. The argument is the document's line count.
void BM_DocumentOneEdit(benchmark::State &state)
{
    static int argc = 1;
    static char name[] = "zalt-bench";
    static char *argv[] = {name, nullptr};
    static QCoreApplication application(argc, argv);
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));

    const QStringList lines = distinctDocument(state.range(0)).split(QLatin1Char('\n'));
    qsizetype edited = lines.size() / 2;
    while (edited + 1 < lines.size() &&
           (lines.at(edited).contains(u'=') || lines.at(edited).trimmed().startsWith(u'#') ||
            lines.at(edited).trimmed().isEmpty()))
        ++edited;
    qsizetype lineEnd = 0;
    for (qsizetype i = 0; i <= edited; ++i)
        lineEnd += lines.at(i).size() + (i > 0 ? 1 : 0);

    zalt::ZaltEngine engine;
    engine.buildZaltWorker(true, std::nullopt);
    quint64 shown = 0;
    const auto answered = [&](quint64 request) {
        while (shown != request)
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    };
    const auto show = [&](const zalt::ZaltEngine::Answer &answer) { shown = answer.requestId; };
    answered(engine.calculate(lines.join(QLatin1Char('\n')), zalt::Context(), show));
    qint64 counter = 0;
    qsizetype added = 0;
    for (auto _ : state) {
        const QString suffix = QStringLiteral(" + %1").arg(++counter);
        const zalt::ZaltEngine::TextEdit edit{lineEnd, added, suffix, {}};
        added = suffix.size();
        answered(engine.calculateEdit(edit, zalt::Context(), show, shown));
    }
}
BENCHMARK(BM_DocumentOneEdit)
    ->ArgName("lines")
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMicrosecond);

// What the calculator keeps for each distinct line it has calculated (the per-line results,
// word, pattern and number caches): heap growth over one run of a document of that many new
// lines, divided by its lines, after the run's own result is gone. The process's resident
// growth is shown beside it. Measured once; the time is that run's.
void BM_MemoryPerKeptLine(benchmark::State &state)
{
    const qsizetype count = state.range(0);
    auto calculator = newCalculator();
    run(*calculator, mixedDocument()); // makes what the engine makes on first use
    const QString text = distinctDocument(count, 1);
    double heapBytes = 0;
    double residentBytes = 0;
    for (auto _ : state) {
        malloc_trim(0);
        const double heapBefore = heapInUse();
        const long residentBefore = residentKilobytes();
        {
            const auto result = run(*calculator, text);
            benchmark::DoNotOptimize(result);
        }
        state.PauseTiming();
        heapBytes = heapInUse() - heapBefore;
        residentBytes = 1024.0 * static_cast<double>(residentKilobytes() - residentBefore);
        state.ResumeTiming();
    }
    state.counters["heap_B_per_line"] = heapBytes / static_cast<double>(count);
    state.counters["rss_B_per_line"] = residentBytes / static_cast<double>(count);
    calculator->stop();
}
BENCHMARK(BM_MemoryPerKeptLine)
    ->ArgName("lines")
    ->Apply([](benchmark::internal::Benchmark *b) { sizes(b, {10000}, {50000}); })
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// 1,000 runs, each with one line changed to a text never seen before: the resident memory
// growth is reported as a counter, and so is the growth over 1,000 more such runs, which
// shows whether memory has stopped growing (the calculator's caches drop what no recent run
// used).
void BM_MixedDocumentMemoryOverEdits(benchmark::State &state)
{
    QStringList lines = mixedDocument().split(QLatin1Char('\n'));
    auto calculator = newCalculator();
    run(*calculator, lines.join(QLatin1Char('\n')));
    qint64 counter = 0;
    const auto edit = [&] {
        for (int i = 0; i < 1000; ++i) {
            const qsizetype edited = (counter * 37) % lines.size();
            lines[edited] = QStringLiteral("%1 + %2").arg(counter).arg(i);
            ++counter;
            benchmark::DoNotOptimize(run(*calculator, lines.join(QLatin1Char('\n'))));
        }
    };
    const long before = residentKilobytes();
    long afterFirst = before;
    for (auto _ : state) {
        edit();
        state.PauseTiming();
        afterFirst = residentKilobytes();
        edit();
        state.ResumeTiming();
    }
    state.counters["rss_growth_kB"] = static_cast<double>(afterFirst - before);
    state.counters["rss_growth_next_1000_kB"] = static_cast<double>(residentKilobytes() - afterFirst);
    calculator->stop();
}
BENCHMARK(BM_MixedDocumentMemoryOverEdits)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
