#pragma once

#include "ZaltEngine/Context.h"
#include "ZaltEngine/ElementList.h"

#include <optional>

namespace zalt {

// Lets an evaluator have a sub-list evaluated by the rest of the pipeline, starting again at
// the evaluator's own position.
class EvaluationContext {
public:
    virtual ~EvaluationContext() = default;
    virtual ElementList evaluate(const ElementList &elements) = 0;
    // Whether evaluate() is known to give a sub-line whose one value is `value`, among empty
    // pieces, back as one element of that value over the same pieces, so that the asking
    // evaluator may fold such a sub-line itself.
    virtual bool leavesAlone(const Value &) const { return false; }
    // The value of the first element evaluate() is known to give a sub-line of `elements` whose
    // only two values stand at `first` and `second` (first < second), among empty pieces, when
    // it folds them into that one element or leaves the second apart without a value of its own
    // (a plain number and a bare unit: "450 cup", "100 a month"); empty when that is not known.
    virtual std::optional<Value> joined(const QList<Element> &, qsizetype, qsizetype) const
    {
        return std::nullopt;
    }
};

// One step of the evaluation pipeline: rewrites a line's element list, or returns empty to
// leave it unchanged. Runs on the evaluating thread under the engine-wide lock.
class Evaluator {
public:
    virtual ~Evaluator() = default;
    virtual std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                                EvaluationContext &evaluationContext) = 0;
};

} // namespace zalt
