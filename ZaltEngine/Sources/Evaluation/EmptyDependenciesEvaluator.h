#pragma once

#include "Evaluation/Evaluator.h"

#include <memory>

namespace zalt {

class StringRangeDetector;
namespace reading {
class ReadingWords;
}

// The first step of the pipeline. It never changes the list; it records in the line's context
// that the line depends on each of its words not being a variable, so that a cached result of
// the line is dropped as soon as one of them becomes a variable.
//
// A word is recorded under the key a variable of that name is stored under ("var_" + the
// lower-cased word), and so is every run of up to seven consecutive words (the longest name the
// variables extractor finds), spelled as the line spells it between its first and last word:
// "Price", "my var" and "x1" (two words) are all covered. A run that touches a piece no new
// variable's name can hold (an operator symbol or word other than a multiplication letter, the assignment
// sign, a bracket, a comment, a header, a label) is no possible name and is skipped. Keys already recorded
// with a variable's value (by the variables extractor) are left alone; a key present in the data is recorded
// with its current value, any other with the empty value.
//
// Runs at the top of the pipeline only, over the line's extracted elements.
class EmptyDependenciesEvaluator final : public Evaluator {
public:
    // Neither is owned; both must outlive the evaluator.
    EmptyDependenciesEvaluator(StringRangeDetector &stringRangeDetector, const reading::ReadingWords &words)
        : m_stringRangeDetector(stringRangeDetector), m_words(words)
    {
    }
    StringRangeDetector &stringRangeDetector() const { return m_stringRangeDetector; }

    std::optional<ElementList> evaluate(const ElementList &elements, Context &context,
                                        EvaluationContext &evaluationContext) override;

private:
    StringRangeDetector &m_stringRangeDetector;
    const reading::ReadingWords &m_words;
};

} // namespace zalt
