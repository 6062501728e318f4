// Whole-document evaluation: the 1,000-line mixed document uncached, after a one-character
// edit (every other line from the per-line cache), and memory over many edits.
#include "CacheManager.h"
#include "Calculator.h"

#include <QFile>
#include <QLocale>

#include <benchmark/benchmark.h>

#include <fstream>
#include <mutex>
#include <string>

namespace {

QString mixedDocument()
{
    QFile file(QStringLiteral(ZALT_BENCH_DATA "/mixed-1000.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

std::shared_ptr<zalt::Calculator> newCalculator()
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    auto calculator = std::make_shared<zalt::Calculator>();
    calculator->initialize();
    return calculator;
}

zalt::Calculator::MultilineResult run(zalt::Calculator &calculator, const QString &text)
{
    std::lock_guard lock(calculator.engineLock());
    return calculator.calculate(text, std::make_shared<zalt::Context>());
}

// Resident set size in kB, from /proc.
long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

void BM_MixedDocumentUncached(benchmark::State &state)
{
    const QString text = mixedDocument();
    for (auto _ : state) {
        state.PauseTiming();
        auto calculator = newCalculator();
        state.ResumeTiming();
        benchmark::DoNotOptimize(run(*calculator, text));
        state.PauseTiming();
        calculator->stop();
        calculator.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_MixedDocumentUncached)->Unit(benchmark::kMillisecond);

// One line changes between runs (a new text every time); the rest comes from the cache.
void BM_MixedDocumentOneEdit(benchmark::State &state)
{
    QStringList lines = mixedDocument().split(QLatin1Char('\n'));
    auto calculator = newCalculator();
    run(*calculator, lines.join(QLatin1Char('\n')));
    const qsizetype edited = lines.size() / 2;
    const QString original = lines.at(edited);
    qint64 counter = 0;
    for (auto _ : state) {
        lines[edited] = original + QString::number(counter++ % 10);
        benchmark::DoNotOptimize(run(*calculator, lines.join(QLatin1Char('\n'))));
    }
    calculator->stop();
}
BENCHMARK(BM_MixedDocumentOneEdit)->Unit(benchmark::kMicrosecond);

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
