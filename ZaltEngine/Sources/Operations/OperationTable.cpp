/*
 * Registers each operator's candidate operations in the collection, all under the same order 100,
 * so the candidates of one identifier are tried in the sequence of the add calls below. Several
 * operations share one identifier: "+" and "-" try date arithmetic, then the percentage reading,
 * then plain decimal arithmetic, and "in" tries a time-zone conversion before a unit conversion.
 */
#include "Operations/OperationTable.h"

#include "Operations/ArithmeticOperations.h"
#include "Operations/BitwiseOperations.h"
#include "Operations/ConversionOperation.h"
#include "Operations/DateOperations.h"
#include "Operations/OperationCollection.h"
#include "Operations/PercentageOperations.h"
#include "Units/UnitConverter.h"

namespace zalt {

void registerOperations(OperationCollection &operations, UnitConverter &converter,
                        const std::shared_ptr<platform::Clock> &clock)
{
    // Every operation gets order 100, and equal orders keep the order of addition, so moving a
    // line changes which candidate is tried first; giving one a different number would sort it
    // among the others instead.
    const auto add = [&operations](const char *id, std::unique_ptr<Operation> operation) {
        operations.add(std::move(operation), QString::fromLatin1(id), 100);
    };
    // The candidate order of an operator is its registration order.
    add("in", std::make_unique<TimeZoneConversionOperation>(clock));
    add("in", std::make_unique<ConversionOperation>(converter));
    add("+", std::make_unique<DateAndDecimalAdditionOperation>(converter, clock));
    // The percentage reading must come before the plain addition: the plain one takes any two
    // operands with decimals, so it would add 10 to 50 in "50 + 10%" before the percentage reading
    // were asked.
    add("+", std::make_unique<PercentageAdditionOperation>());
    add("+", std::make_unique<DecimalAdditionOperation>(converter));
    add("-", std::make_unique<DateAndDecimalSubtractionOperation>(converter, clock));
    add("-", std::make_unique<PercentageSubtractionOperation>());
    add("-", std::make_unique<DecimalSubtractionOperation>(converter));
    add("*", std::make_unique<PercentageMultiplicationOperation>());
    add("*", std::make_unique<DecimalMultiplicationOperation>(converter));
    add("/", std::make_unique<PercentageDivisionOperation>());
    add("/", std::make_unique<DecimalDivisionOperation>(converter));
    // This fourth candidate for "-" comes after the decimal subtraction, so it is asked only when
    // the three registered before it decline.
    add("-", std::make_unique<DateSubtractionOperation>(clock));
    add("^", std::make_unique<ExponentOperation>(converter));
    add("mod", std::make_unique<ModuloOperation>());
    add("and", std::make_unique<BitwiseAndOperation>());
    add("or", std::make_unique<BitwiseOrOperation>());
    add("xor", std::make_unique<BitwiseXorOperation>());
    add("left_shift", std::make_unique<LeftShiftOperation>());
    add("right_shift", std::make_unique<RightShiftOperation>());
    // The percentage word operators.
    add("percent_of", std::make_unique<PercentOfOperation>());
    add("percent_on", std::make_unique<PercentOnOperation>());
    add("percent_off", std::make_unique<PercentOffOperation>());
    add("as_a_percent_of", std::make_unique<AsAPercentOfOperation>(converter));
    add("as_a_percent_off", std::make_unique<AsAPercentOffOperation>(converter));
    add("as_a_percent_on", std::make_unique<AsAPercentOnOperation>(converter));
    add("percent_of_what_is", std::make_unique<PercentOfWhatOperation>());
    add("percent_off_what_is", std::make_unique<PercentOffWhatOperation>());
    add("percent_on_what_is", std::make_unique<PercentOnWhatOperation>());
}

} // namespace zalt
