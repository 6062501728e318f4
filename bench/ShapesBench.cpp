// Documents whose cost must grow linearly with their size: one long sum on one line, a chain
// of variables each defined by the one before, and blocks of "sum" and "avg" lines. Every pass starts
// with empty caches. Each shape runs at two sizes by default, to show its growth; with
// ZALT_BENCH_FULL=1 also at the large sizes, which take minutes while a shape is not linear:
//   ZALT_BENCH_FULL=1 zalt-bench --benchmark_filter='Shape'
#include "BenchSupport.h"

#include <QStringList>

namespace {

using namespace zaltbench;

void runUncached(benchmark::State &state, const QString &text)
{
    auto calculator = newCalculator();
    for (auto _ : state) {
        state.PauseTiming();
        clearCaches(*calculator);
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(*calculator, text));
    }
    calculator->stop();
}

// "1+1+…+1", the argument's number of characters long.
void BM_ShapeLongSumLine(benchmark::State &state)
{
    QString line = QStringLiteral("1");
    line.reserve(state.range(0));
    while (line.size() + 2 <= state.range(0))
        line += QStringLiteral("+1");
    runUncached(state, line);
}
BENCHMARK(BM_ShapeLongSumLine)
    ->ArgName("chars")
    ->Apply([](benchmark::internal::Benchmark *b) {
        sizes(b, {2500, 5000, 10000}, {100000});
    })
    ->Unit(benchmark::kMillisecond);

// "v0 = 1", "v1 = v0 + 1", …, the argument's number of lines.
void BM_ShapeVariableChain(benchmark::State &state)
{
    QStringList lines{QStringLiteral("v0 = 1")};
    for (qint64 i = 1; i < state.range(0); ++i)
        lines.append(QStringLiteral("v%1 = v%2 + 1").arg(i).arg(i - 1));
    runUncached(state, lines.join(QLatin1Char('\n')));
}
BENCHMARK(BM_ShapeVariableChain)
    ->ArgName("lines")
    ->Apply([](benchmark::internal::Benchmark *b) {
        sizes(b, {250, 500}, {4000, 10000});
    })
    ->Unit(benchmark::kMillisecond);

// n lines "1", then n lines "sum" (each sums every line above it in the block; the sums leave
// the decimal's range after a few hundred lines, and every sum below reads that refusal). Run
// at n and 4n; the 4n run should cost about four times the n run.
void BM_ShapeOnesThenSums(benchmark::State &state)
{
    const QStringList lines =
        QStringList(state.range(0), QStringLiteral("1")) + QStringList(state.range(0), QStringLiteral("sum"));
    runUncached(state, lines.join(QLatin1Char('\n')));
}
BENCHMARK(BM_ShapeOnesThenSums)
    ->ArgName("n")
    ->Apply([](benchmark::internal::Benchmark *b) {
        sizes(b, {250, 1000}, {4000});
    })
    ->Unit(benchmark::kMillisecond);

// n pairs of lines "1e38" and "sum": large numbers whose running sums leave the 38 digits.
void BM_ShapeLargeAndSumAlternating(benchmark::State &state)
{
    QStringList lines;
    for (qint64 i = 0; i < state.range(0); ++i)
        lines << QStringLiteral("1e38") << QStringLiteral("sum");
    runUncached(state, lines.join(QLatin1Char('\n')));
}
BENCHMARK(BM_ShapeLargeAndSumAlternating)
    ->ArgName("n")
    ->Apply([](benchmark::internal::Benchmark *b) {
        sizes(b, {100, 200}, {1000});
    })
    ->Unit(benchmark::kMillisecond);

// n lines "1", a refused line, then n lines "avg": every average reads a block that holds a
// refused line. Run at n and 4n; the 4n run should cost about four times the n run.
void BM_ShapeOnesRefusedLineThenAverages(benchmark::State &state)
{
    const QStringList lines = QStringList(state.range(0), QStringLiteral("1")) +
                              QStringList{QStringLiteral("rnet * 12")} +
                              QStringList(state.range(0), QStringLiteral("avg"));
    runUncached(state, lines.join(QLatin1Char('\n')));
}
BENCHMARK(BM_ShapeOnesRefusedLineThenAverages)
    ->ArgName("n")
    ->Apply([](benchmark::internal::Benchmark *b) {
        sizes(b, {1000, 4000}, {8000});
    })
    ->Unit(benchmark::kMillisecond);

} // namespace
