#include "Evaluation/EmptyDependenciesEvaluator.h"

#include "Core/CharacterBoundaries.h"
#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"
#include "Core/VariableKeys.h"
#include "Extraction/NameExtractors.h"
#include "Reading/LineElements.h"
#include "Reading/ReadingWords.h"
#include "ZaltEngine/StringUtilities.h"

#include <QVarLengthArray>

#include <algorithm>

namespace zalt {

namespace {

// The longest variable name, in words, that the variables extractor looks for.
constexpr qsizetype kMaxNameWords = VariablesExtractor::kMaxNameWords;

// Pieces no name of a new variable can hold, so that a run of words touching one is no possible
// name. Operator symbols, comments, headers and labels win over any variable piece that overlaps
// them. Operator words (but a multiplication letter, which may be part of a name), the
// assignment sign and brackets are pieces an assignment never takes into the name it defines;
// the variables that exist before a line is first calculated (script and built-in ones) are
// recorded by the variables extractor with their values.
bool barsNames(const AttributedTextElement &piece, const reading::ReadingWords &words)
{
    if (!piece.type())
        return false;
    if (reading::isPieceOfType(piece, AttributedText::operatorAttributeName))
        return !words.isMultiplicationLetter(piece.text());
    return reading::isPieceOfType(piece, AttributedText::operatorSymbolAttributeName) ||
           reading::isFraming(piece) ||
           reading::isPieceOfType(piece, AttributedText::parenthesisAttributeName);
}

} // namespace

std::optional<ElementList> EmptyDependenciesEvaluator::evaluate(const ElementList &elements, Context &context,
                                                                EvaluationContext &)
{
    // The line's text and the stretches of it that no new variable's name can cross.
    QVarLengthArray<QChar, 256> line;
    QVarLengthArray<TextRange, 8> barriers;
    for (const Element &element : elements) {
        for (const AttributedTextElement &piece : element.attributedText().elements()) {
            if (barsNames(piece, m_words))
                barriers.append(TextRange{line.size(), piece.text().size()});
            line.append(piece.text().data(), piece.text().size());
        }
    }
    const QStringView text(line.data(), line.size());
    const QList<TextRange> words = m_stringRangeDetector.wordTextRanges(text);
    if (words.isEmpty())
        return std::nullopt;

    // Each word's stretch between barriers (-1 for a word that overlaps one): a run of words is a
    // possible name only within one stretch.
    QVarLengthArray<qsizetype, 32> stretchOf(words.size());
    qsizetype barrier = 0;
    for (qsizetype w = 0; w < words.size(); ++w) {
        const TextRange &range = words.at(w);
        while (barrier < barriers.size() && barriers[barrier].end() <= range.location)
            ++barrier;
        const bool overlaps = barrier < barriers.size() && barriers[barrier].location < range.end();
        stretchOf[w] = overlaps ? -1 : barrier;
    }

    VariableKeys keys(text);
    const auto record = [&](qsizetype from, qsizetype to) {
        context.addDependencyOnAbsence(keys.key(from, to));
    };
    for (qsizetype first = 0; first < words.size(); ++first) {
        const TextRange &start = words.at(first);
        record(start.location, start.end());
        if (stretchOf[first] < 0)
            continue;
        const qsizetype lastRun = std::min(words.size(), first + kMaxNameWords);
        for (qsizetype last = first + 1; last < lastRun && stretchOf[last] == stretchOf[first]; ++last)
            record(start.location, words.at(last).end());
    }
    return std::nullopt;
}

} // namespace zalt
