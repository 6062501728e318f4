// Word, pattern and phrase look-ups over the 1,000-line sample document: once cold (empty
// caches) and then warm, as on every re-evaluation after an edit.
#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"

#include <QFile>

#include <benchmark/benchmark.h>

namespace {

// If the sample file cannot be opened, this returns an empty list, and every benchmark below then
// times an empty loop.
QStringList documentLines()
{
    QFile file(QStringLiteral(ZALT_BENCH_DATA "/mixed-1000.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    // The bound i + 1 leaves the last piece without a terminator; for example "a\nb\n" splits into
    // "a", "b", "" and becomes "a\n", "b\n", "".
    for (qsizetype i = 0; i + 1 < lines.size(); ++i)
        lines[i] += u'\n'; // lines reach the extractors with their terminator
    return lines;
}

// Every line is searched with each of these eight patterns as well as for its words, so one pass
// over 1,000 lines makes 9,000 searches.
const QStringList kPatterns = {
    QStringLiteral(R"((?:[+-][\s]*)? (\.? \d+ [\s\d\._,]*) (?<!\s|,|\.))"),
    QStringLiteral(R"(0x([0-9a-fA-F]+))"),
    QStringLiteral(R"(\.? \d+ [\s\d\._,]* (?<!\s|,|\.) [Ee] [+-]? \d+)"),
    QStringLiteral(R"("[^"]*")"),
    QStringLiteral(R"(//.*)"),
    QStringLiteral(R"(\s*\#.*)"),
    QStringLiteral(R"(.*:)"),
    QStringLiteral(R"([\(\)])"),
};

// The results are discarded, so whatever a pass leaves behind lives only inside the detector.
void searchAll(zalt::StringRangeDetector &detector, const QStringList &lines)
{
    for (const QString &line : lines) {
        benchmark::DoNotOptimize(detector.wordTextRanges(line));
        for (const QString &pattern : kPatterns)
            benchmark::DoNotOptimize(detector.regexRanges(line, pattern, true, false));
    }
}

void BM_WordsAndPatternsCold(benchmark::State &state)
{
    const QStringList lines = documentLines();
    for (auto _ : state) {
        // A new detector is made on every pass, inside the timing, so no pass starts with what an
        // earlier pass stored.
        zalt::StringRangeDetector detector;
        searchAll(detector, lines);
    }
}
BENCHMARK(BM_WordsAndPatternsCold)->Unit(benchmark::kMillisecond);

void BM_WordsAndPatternsWarm(benchmark::State &state)
{
    const QStringList lines = documentLines();
    zalt::StringRangeDetector detector;
    // One untimed pass over every line comes first, so each timed pass repeats searches the
    // detector has already done.
    searchAll(detector, lines);
    for (auto _ : state)
        searchAll(detector, lines);
}
BENCHMARK(BM_WordsAndPatternsWarm)->Unit(benchmark::kMillisecond);

// Ten detectors (operators, units, functions, scales, ...) over every line, words cached.
void BM_PhraseDetectionWarm(benchmark::State &state)
{
    const QStringList lines = documentLines();
    zalt::StringRangeDetector words;
    // The ten detectors are copies of one detector built over `words`.
    std::vector<zalt::PhraseDetector<QString>> detectors(10, zalt::PhraseDetector<QString>(words));
    // Simplified word detection is on only while phrases are added; it is switched back off before
    // timing, so detect() runs with the default setting.
    words.setSimplifiedWordRangesDetection(true);
    // There are 35 phrases, and each is added with itself as its value.
    const QStringList phrases = {"in",         "into",  "to",      "as",    "plus",
                                 "with",       "minus", "without", "times", "multiplied by",
                                 "divided by", "of",    "on",      "off",   "as a % of",
                                 "of what is", "km",    "m",       "cm",    "inch",
                                 "kg",         "lb",    "stone",   "cup",   "ml",
                                 "l",          "byte",  "bit",     "kB",    "celsius",
                                 "fahrenheit", "days",  "hours",   "sqrt",  "thousand"};
    for (auto &detector : detectors) {
        for (const QString &phrase : phrases)
            detector.add(phrase, phrase);
    }
    words.setSimplifiedWordRangesDetection(false);
    for (auto _ : state) {
        // Each line goes through all ten detectors, so 1,000 lines make 10,000 detect calls per
        // pass.
        for (const QString &line : lines) {
            for (const auto &detector : detectors)
                benchmark::DoNotOptimize(detector.detect(line));
        }
    }
}
BENCHMARK(BM_PhraseDetectionWarm)->Unit(benchmark::kMillisecond);

} // namespace
