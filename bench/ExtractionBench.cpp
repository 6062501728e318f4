// Extraction alone: every line of the 1,000-line mixed document through the extractors and the
// merge, with the word and pattern caches emptied first; and one long run of digits.
#include "Calculator/Calculator.h"

#include <QFile>
#include <QLocale>

#include <benchmark/benchmark.h>

namespace {

QStringList mixedLines()
{
    QFile file(QStringLiteral(ZALT_BENCH_DATA "/mixed-1000.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
}

std::shared_ptr<zalt::Calculator> newCalculator()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    auto calculator = std::make_shared<zalt::Calculator>();
    calculator->initialize();
    return calculator;
}

void extractAll(zalt::Calculator &calculator, const QStringList &lines, benchmark::State &state)
{
    for (auto _ : state) {
        state.PauseTiming();
        calculator.wordRangesCache().clearCache();
        calculator.regexRangesCache().clearCache();
        state.ResumeTiming();
        for (const QString &line : lines) {
            zalt::Context context;
            benchmark::DoNotOptimize(calculator.extract(line, context));
        }
    }
    state.SetItemsProcessed(state.iterations() * lines.size());
}

void BM_ExtractMixedDocument(benchmark::State &state)
{
    const auto calculator = newCalculator();
    extractAll(*calculator, mixedLines(), state);
    calculator->stop();
}
BENCHMARK(BM_ExtractMixedDocument)->Unit(benchmark::kMillisecond);

// A pasted run of digits must not cost more than a few ordinary lines.
void BM_ExtractLongDigitRun(benchmark::State &state)
{
    const auto calculator = newCalculator();
    extractAll(*calculator, {QString(state.range(0), QLatin1Char('7'))}, state);
    calculator->stop();
}
BENCHMARK(BM_ExtractLongDigitRun)->Arg(400)->Arg(4000)->Unit(benchmark::kMicrosecond);

} // namespace
