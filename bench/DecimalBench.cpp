// Decimal arithmetic and text conversion. Goals (medians): add and multiply under 50 ns,
// divide under 200 ns. Run: zalt-bench --benchmark_filter=Decimal --benchmark_repetitions=10
//                                     --benchmark_report_aggregates_only=true

#include "Platform/Decimal.h"

#include <QString>

#include <benchmark/benchmark.h>

namespace {

using platform::Decimal;
using platform::RoundingBehavior;

// Operands are parsed before the timed loop begins, because typical() and full() are evaluated as
// arguments to run().
Decimal dec(const char16_t *text)
{
    return Decimal::fromString(QStringView(text));
}

// Operand pairs: what a document typically holds, and full 38-digit mantissas (the slowest paths:
// 76-digit products, 38-digit quotients, far-apart exponents).
struct Operands {
    Decimal a;
    Decimal b;
};

Operands typical()
{
    return {dec(u"1234.56"), dec(u"0.075")};
}

Operands full()
{
    // The second operand's leading digit sits at 1e-20 and its last at 1e-57, against the first's
    // 1e0 and 1e-37, so an exact sum would span 58 significant digits.
    return {dec(u"3.1415926535897932384626433832795028842"),
            dec(u"2.7182818284590452353602874713526624978e-20")};
}

// The operation is a template argument, so each benchmark calls add, multiply or divide directly
// rather than through a runtime pointer.
template <Decimal (*Op)(const Decimal &, const Decimal &, RoundingBehavior)>
void run(benchmark::State &state, Operands operands)
{
    // The rounding behaviour is fetched once, outside the timing.
    const RoundingBehavior engine = RoundingBehavior::engine();
    for (auto _ : state) {
        // Passing the operands through DoNotOptimize on every iteration keeps the compiler from
        // treating them as constants and lifting the call out of the loop.
        benchmark::DoNotOptimize(operands.a);
        benchmark::DoNotOptimize(operands.b);
        Decimal result = Op(operands.a, operands.b, engine);
        benchmark::DoNotOptimize(result);
    }
}

void BM_DecimalAdd(benchmark::State &state)
{
    run<&Decimal::add>(state, typical());
}
void BM_DecimalAdd38Digits(benchmark::State &state)
{
    run<&Decimal::add>(state, full());
}
void BM_DecimalMultiply(benchmark::State &state)
{
    run<&Decimal::multiply>(state, typical());
}
void BM_DecimalMultiply38Digits(benchmark::State &state)
{
    run<&Decimal::multiply>(state, full());
}
void BM_DecimalDivide(benchmark::State &state)
{
    run<&Decimal::divide>(state, typical());
}
void BM_DecimalDivide38Digits(benchmark::State &state)
{
    run<&Decimal::divide>(state, full());
}

void BM_DecimalParse(benchmark::State &state)
{
    // This text has 23 significant digits, a sign and a decimal point.
    const QString text = QStringLiteral("-12345.678901234567890123");
    for (auto _ : state) {
        Decimal d = Decimal::fromString(text);
        benchmark::DoNotOptimize(d);
    }
}

void BM_DecimalPrint(benchmark::State &state)
{
    // 10 / 3 does not terminate, so d holds as many 3s as the engine's rounding keeps.
    const Decimal d =
        Decimal::divide(Decimal(std::int64_t{10}), Decimal(std::int64_t{3}), RoundingBehavior::engine());
    for (auto _ : state) {
        QString text = d.toString();
        benchmark::DoNotOptimize(text);
    }
}

void BM_DecimalFromDouble(benchmark::State &state)
{
    // The value is not const and goes through DoNotOptimize each iteration, so the conversion
    // cannot be folded at compile time.
    double value = 0.1;
    for (auto _ : state) {
        benchmark::DoNotOptimize(value);
        Decimal d = Decimal::fromDouble(value);
        benchmark::DoNotOptimize(d);
    }
}

} // namespace

// These use the library's default time unit, nanoseconds, the unit the goals above are stated in.
BENCHMARK(BM_DecimalAdd);
BENCHMARK(BM_DecimalAdd38Digits);
BENCHMARK(BM_DecimalMultiply);
BENCHMARK(BM_DecimalMultiply38Digits);
BENCHMARK(BM_DecimalDivide);
BENCHMARK(BM_DecimalDivide38Digits);
BENCHMARK(BM_DecimalParse);
BENCHMARK(BM_DecimalPrint);
BENCHMARK(BM_DecimalFromDouble);
