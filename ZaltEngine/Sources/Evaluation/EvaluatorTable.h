#pragma once

#include "Core/SortedList.h"
#include "Evaluation/Evaluator.h"

#include <memory>
#include <optional>

namespace platform {
class Clock;
}

namespace zalt {

class DecimalParser;
class DecimalUnitEvaluator;
class FunctionManager;
class Localizer;
class OperationCalculator;
class ScaleManager;
class StringRangeDetector;
class UnitConverter;
namespace reading {
class ReadingWords;
}

// What the built-in evaluators read: the calculator's parts, which outlive them.
struct EvaluatorParts {
    const std::shared_ptr<platform::Clock> &clock;
    const Localizer &localizer;
    StringRangeDetector &stringRangeDetector;
    DecimalParser &decimalParser;
    OperationCalculator &operationCalculator;
    ScaleManager &scaleManager;
    FunctionManager &functionManager;
    UnitConverter &unitConverter;
    const reading::ReadingWords &readingWords;
};

// Where the built-in evaluators stand in their registry, and what the table knows beforehand
// of a short sub-line that runs through them from the operator sequences on.
struct EvaluatorTable {
    // How many evaluators the table registered into an empty registry (0: it did not).
    size_t count = 0;
    // The position of the operator sequences.
    int loneValuesLeftFrom = 0;
    // The evaluator that joins numbers and units, which the table registered.
    const DecimalUnitEvaluator *units = nullptr;

    // Whether the evaluators from `startEvaluatorIndex` on, in a registry now holding
    // `registered` evaluators, are the table's, from the operator sequences on, and no other was
    // registered.
    bool evaluatesFrom(size_t registered, int startEvaluatorIndex) const;
    // Whether a sub-line whose one value is `value`, among empty pieces, comes out of those
    // evaluators as that value, folded into one element.
    static bool leavesAlone(const Value &value);
    // The value of the first element those evaluators give a sub-line whose only two values
    // stand at `first` and `second`, among empty pieces: a plain number and a bare unit, as the
    // unit evaluator joins them. Empty when that is not known.
    std::optional<Value> joined(const QList<Element> &elements, qsizetype first, qsizetype second) const;
};

// The fourth set-up step: the built-in evaluators in their fixed order, which is also the
// order every line and every nested evaluation runs through.
EvaluatorTable registerEvaluators(SortedList<std::unique_ptr<Evaluator>> &evaluators,
                                  const EvaluatorParts &parts);

} // namespace zalt
