#pragma once

#include "Evaluation/Evaluator.h"

namespace zalt {

// The last step of the pipeline: folds every element without attributes (spaces, unrecognised
// words, labels, comments) into the attributed element before it (or, at the start of the line,
// after it), so that each remaining element holds one meaningful value with all the text around
// it, every piece keeping its type. Always returns a new list; a line without any attributed
// element comes back unchanged. The groups are those EmptyValueSurroundMatcher finds; they are
// cut directly rather than searched for.
class EmptyValueSanitizer final : public Evaluator {
public:
    EmptyValueSanitizer() = default;
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;
};

} // namespace zalt
