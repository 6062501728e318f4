// Long pasted lines must not make the pattern search blow up: every value of a repeated
// conjunction used to double the candidates. These benchmarks time such lines through the
// whole pipeline, through the evaluation loop (element lists built by hand, so that the
// bracketed values reach the implicit multiplication whatever the extractors do), and through
// the value-sequence pattern alone; and an everyday line through the evaluation loop.
#include "Calculator/Calculator.h"
#include "Core/CacheManager.h"
#include "Evaluation/PatternTrees.h"
#include "ZaltEngine/IsEquatable.h"

#include <benchmark/benchmark.h>

#include <mutex>

using namespace zalt;

namespace {

Element plain(const QString &text)
{
    return Element(Value(), AttributedText(text, std::nullopt));
}

Element number(qint64 n)
{
    return Element(Value::fromDecimal(Decimal(n)),
                   AttributedText(QString::number(n), AttributedText::numberAttributeName));
}

Element bracket(const QString &which)
{
    return Element(Value().with(IsEquatable(which), keys::parenthesis),
                   AttributedText(which, AttributedText::parenthesisAttributeName));
}

std::shared_ptr<Calculator> uncachedCalculator()
{
    auto calculator = std::make_shared<Calculator>();
    calculator->initialize();
    calculator->cacheManager().cache().setEnabled(false);
    return calculator;
}

// "1 m 1 m 1 m ..." with `values` values, calculated as a document of one line.
void BM_LongValueLineDocument(benchmark::State &state)
{
    auto calculator = uncachedCalculator();
    QString text;
    for (int i = 0; i < state.range(0); ++i)
        text += i == 0 ? QStringLiteral("1 m") : QStringLiteral(" 1 m");
    std::lock_guard guard(calculator->engineLock());
    for (auto _ : state) {
        auto context = std::make_shared<Context>();
        benchmark::DoNotOptimize(calculator->calculate(text, context));
    }
}
BENCHMARK(BM_LongValueLineDocument)->Arg(30)->Unit(benchmark::kMicrosecond);

// "2 (1) (1) ... (1)": bracket groups become bracketed values, which the implicit
// multiplication then takes as one run of `values` + 1 values.
void BM_BracketRunEvaluation(benchmark::State &state)
{
    auto calculator = uncachedCalculator();
    QList<Element> elements{number(2)};
    for (int i = 0; i < state.range(0); ++i) {
        elements.append(plain(QStringLiteral(" ")));
        elements.append(bracket(QStringLiteral("(")));
        elements.append(number(1));
        elements.append(bracket(QStringLiteral(")")));
    }
    const ElementList line(elements);
    for (auto _ : state) {
        Context context;
        benchmark::DoNotOptimize(calculator->evaluate(line, context, 0));
    }
}
BENCHMARK(BM_BracketRunEvaluation)->Arg(30)->Arg(200)->Unit(benchmark::kMicrosecond);

// `values` numbers with units separated by spaces, searched with the unit-sequence pattern.
void BM_QuantitySequenceSearch(benchmark::State &state)
{
    QList<Element> elements;
    for (int i = 0; i < state.range(0); ++i) {
        if (i > 0)
            elements.append(plain(QStringLiteral(" ")));
        elements.append(Element(
            Value::fromDecimal(Decimal(qint64{1})).with(IsEquatable(QStringLiteral("meter")), keys::unit),
            AttributedText(QStringLiteral("1 m"), std::nullopt)));
    }
    const ElementList line(elements);
    const ConvertableValueSequenceMatcher matcher;
    for (auto _ : state)
        benchmark::DoNotOptimize(matcher.findMatches(line));
}
BENCHMARK(BM_QuantitySequenceSearch)->Arg(30)->Arg(200)->Unit(benchmark::kMicrosecond);

// An everyday line, "total: 2 + 3 * 4 // note", through the evaluation loop.
void BM_EverydayLineEvaluation(benchmark::State &state)
{
    auto calculator = uncachedCalculator();
    const auto op = [](const QString &id) {
        return Element(Value().with(IsEquatable(id), keys::operation),
                       AttributedText(id, AttributedText::operatorSymbolAttributeName));
    };
    const ElementList line(
        {Element(Value(), AttributedText(QStringLiteral("total: "), AttributedText::labelAttributeName)),
         number(2), plain(QStringLiteral(" ")), op(QStringLiteral("+")), plain(QStringLiteral(" ")),
         number(3), plain(QStringLiteral(" ")), op(QStringLiteral("*")), plain(QStringLiteral(" ")),
         number(4),
         Element(Value(), AttributedText(QStringLiteral(" // note"), AttributedText::commentAttributeName))});
    for (auto _ : state) {
        Context context;
        benchmark::DoNotOptimize(calculator->evaluate(line, context, 0));
    }
}
BENCHMARK(BM_EverydayLineEvaluation)->Unit(benchmark::kMicrosecond);

} // namespace
