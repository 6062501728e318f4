#include "ArithmeticOperations.h"
#include "BitwiseOperations.h"
#include "Calculator.h"
#include "ConversionOperation.h"
#include "DateOperations.h"
#include "OperationCollection.h"
#include "PercentageOperations.h"
#include "UnitConverter.h"

namespace zalt {

void Calculator::operations()
{
    const std::shared_ptr<OperationCollection> table = operationCollection();
    const std::shared_ptr<UnitConverter> converter = unitConverter();
    const auto add = [&](const char *id, std::shared_ptr<Operation> operation) {
        table->add(std::move(operation), QString::fromLatin1(id), 100);
    };
    const std::shared_ptr<platform::Clock> dates = clock();
    // The candidate order of an operator is its registration order.
    add("in", std::make_shared<TimeZoneConversionOperation>(dates));
    add("in", std::make_shared<ConversionOperation>(converter));
    add("+", std::make_shared<DateAndDecimalAdditionOperation>(converter, dates));
    add("+", std::make_shared<PercentageAdditionOperation>());
    add("+", std::make_shared<DecimalAdditionOperation>(converter));
    add("-", std::make_shared<DateAndDecimalSubtractionOperation>(converter, dates));
    add("-", std::make_shared<PercentageSubtractionOperation>());
    add("-", std::make_shared<DecimalSubtractionOperation>(converter));
    add("*", std::make_shared<PercentageMultiplicationOperation>());
    add("*", std::make_shared<DecimalMultiplicationOperation>(converter));
    add("/", std::make_shared<PercentageDivisionOperation>());
    add("/", std::make_shared<DecimalDivisionOperation>(converter));
    add("-", std::make_shared<DateSubtractionOperation>(dates));
    add("^", std::make_shared<ExponentOperation>());
    add("mod", std::make_shared<ModuloOperation>());
    add("and", std::make_shared<BitwiseAndOperation>());
    add("or", std::make_shared<BitwiseOrOperation>());
    add("xor", std::make_shared<BitwiseXorOperation>());
    add("left_shift", std::make_shared<LeftShiftOperation>());
    add("right_shift", std::make_shared<RightShiftOperation>());
    // The percentage word operators.
    add("percent_of", std::make_shared<PercentOfOperation>());
    add("percent_on", std::make_shared<PercentOnOperation>());
    add("percent_off", std::make_shared<PercentOffOperation>());
    add("as_a_percent_of", std::make_shared<AsAPercentOfOperation>(converter));
    add("as_a_percent_off", std::make_shared<AsAPercentOffOperation>(converter));
    add("as_a_percent_on", std::make_shared<AsAPercentOnOperation>(converter));
    add("percent_of_what_is", std::make_shared<PercentOfWhatOperation>());
    add("percent_off_what_is", std::make_shared<PercentOffWhatOperation>());
    add("percent_on_what_is", std::make_shared<PercentOnWhatOperation>());
}

} // namespace zalt
