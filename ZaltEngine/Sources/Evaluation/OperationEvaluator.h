#pragma once

#include "Evaluation/Evaluator.h"
#include "Reading/Operands.h"

#include <QVarLengthArray>

#include <memory>
#include <utility>

namespace zalt {

class FunctionManager;
class OperationCalculator;

// Splits a line at its operator elements, evaluates each operand as a sub-line, gives a sign
// (reading::signPriority()) the highest priority, and reduces the sequence to one element that
// keeps the whole line's text; the reduction is told how each operand was written (its typed
// pieces), which its value alone does not say. Leaves a line with fewer than two operands alone.
// A sequence that the rules of reading refuse (reading::sequenceRefusal(), or the reduction: an
// operand that is a refusal, two that may not meet) becomes that refusal.
//
// A minus right before an argument that a function of a fixed argument count still needs is no
// operator but that argument's sign ("abs -2.5", "root 3 -27"); "sqrt 16 - 2" and "sum - 5"
// subtract. Without a function manager every minus is an operator.
class OperationEvaluator final : public Evaluator {
public:
    // Neither is owned; both must outlive the evaluator.
    explicit OperationEvaluator(OperationCalculator &operationCalculator,
                                const FunctionManager *functionManager = nullptr);
    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    // A line cut at its operators: operand g lies between operator g - 1 and operator g; the one
    // after the last operator counts only when it holds something.
    struct Split {
        const QList<Element> &elements;
        QVarLengthArray<qsizetype, 8> operatorAt;
        qsizetype count = 0; // operands
        bool callsFunction = false;

        ElementRange span(qsizetype g) const;
    };
    // The operands as the evaluators after this one made them, each with its form; the ones they
    // rewrote, from the last one on, with the elements they made.
    struct Operands {
        QVarLengthArray<Value, 8> values;
        QVarLengthArray<reading::OperandForm, 8> forms;
        QVarLengthArray<std::pair<qsizetype, ElementList>, 8> rewritten;
    };

    // `elements` with each sign of an argument joined to its operand; empty when there is none.
    std::optional<ElementList> signedArguments(const ElementList &elements) const;
    // Step 1: where the operators of `elements` stand, and whether a function is called.
    static void findOperators(Split &split);
    // Step 2: each operand is a line of its own for the evaluators after this one, and its value
    // is read as a line's (reading::valueOf(): values side by side are refused).
    static Operands evaluatedOperands(const Split &split, EvaluationContext &evaluationContext);
    // Step 3: the refusal of the sequence's operands, if the rules of reading give one.
    std::optional<Value> refusal(const Split &split, const Operands &operands) const;
    // Step 4: the operands reduced by their operators.
    Value reduced(const Split &split, Operands &operands, Context &context) const;
    // The line's pieces: each operand's as evaluated, the operators' as they were.
    static AttributedText lineText(const Split &split, const Operands &operands);

    OperationCalculator &m_operationCalculator;
    const FunctionManager *m_functionManager;
    // The function manager's, for what a conversion aims at; empty without one.
    reading::GivesMoment m_givesMoment;
};

} // namespace zalt
