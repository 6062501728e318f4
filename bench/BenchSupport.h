// What the document benchmarks share: the benchmark document and larger documents made from
// it, a calculator set up as zalt-eval sets one up, a run under the engine-wide lock, the
// heap in use, and the sizes a shape runs at.
#pragma once

#include "Calculator/Calculator.h"
#include "Core/CacheManager.h"
#include "Core/DecimalParser.h"
#include "ZaltEngine/ZaltEngineOptions.h"

#include <QFile>
#include <QLocale>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <malloc.h>
#include <memory>
#include <mutex>
#include <string>

namespace zaltbench {

inline QString mixedDocument()
{
    QFile file(QStringLiteral(ZALT_BENCH_DATA "/mixed-1000.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(file.readAll());
}

// `count` lines: the benchmark document's lines over and over, each repeat after the first
// with " // <repeat>" appended, so that every line's text is new to the per-line cache while
// it calculates as the unmarked line does. Repeats are numbered from `firstRepeat`.
inline QString distinctDocument(qsizetype count, int firstRepeat = 0)
{
    QStringList lines = mixedDocument().split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    QStringList out;
    out.reserve(count);
    for (qsizetype i = 0; i < count; ++i) {
        const int repeat = firstRepeat + static_cast<int>(i / lines.size());
        const QString &line = lines.at(i % lines.size());
        out.append(repeat == 0 ? line : line + QStringLiteral(" // %1").arg(repeat));
    }
    return out.join(QLatin1Char('\n'));
}

// As zalt-eval builds one for en_US: no rate feeds (nothing to download).
inline std::shared_ptr<zalt::Calculator> newCalculator(const zalt::ZaltEngineOptions &options = {})
{
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
    auto calculator = std::make_shared<zalt::Calculator>(options);
    calculator->initialize();
    return calculator;
}

inline zalt::Calculator::MultilineResult run(zalt::Calculator &calculator, const QString &text)
{
    std::lock_guard lock(calculator.engineLock());
    return calculator.calculate(text, std::make_shared<zalt::Context>());
}

// Empties every cache a document run fills, so the next run calculates every line afresh.
inline void clearCaches(zalt::Calculator &calculator)
{
    std::lock_guard lock(calculator.engineLock());
    calculator.cacheManager().cache().clearCache();
    calculator.wordRangesCache().clearCache();
    calculator.regexRangesCache().clearCache();
    calculator.decimalParser().cache().clearCache();
}

// Bytes the allocator has handed out and not had back.
inline double heapInUse()
{
    const struct mallinfo2 info = mallinfo2();
    return static_cast<double>(info.uordblks + info.hblkhd);
}

// Resident set size in kB, from /proc.
inline long residentKilobytes()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

// A shape's sizes: `quick` always, `full` too when ZALT_BENCH_FULL is set (sizes that take
// seconds to minutes while a shape grows faster than linearly).
inline void sizes(benchmark::internal::Benchmark *b, std::initializer_list<std::int64_t> quick,
                  std::initializer_list<std::int64_t> full)
{
    for (const std::int64_t size : quick)
        b->Arg(size);
    const char *wanted = std::getenv("ZALT_BENCH_FULL");
    if (wanted && *wanted && std::string(wanted) != "0") {
        for (const std::int64_t size : full)
            b->Arg(size);
    }
}

} // namespace zaltbench
