/*
 * Proposes one plain piece at priority 15 for each hyphen-joined word that
 * reading::hyphenJoinedWords finds, telling it through callbacks which words are names: the
 * context's visible variables and constants, and whole unit, function and scale phrases.
 */
#include "Extraction/JoinedWordExtractor.h"

#include "Extraction/StringExtractor.h"
#include "Functions/FunctionManager.h"
#include "Functions/ScaleManager.h"
#include "Functions/ScalesAndConstants.h"
#include "Reading/JoinedWords.h"
#include "Units/UnitManager.h"

namespace zalt {

void JoinedWordExtractor::propose(const QString &string, Context &context, QList<Extraction> &proposals)
{
    // Looked up lower-cased, and a hidden variable counts as no name.
    const auto isName = [&context](QStringView word) {
        const QString name = word.toString().toLower();
        return context.getVariable(name) && !context.isHiddenVariable(name);
    };
    reading::WordNames names;
    // isConstantName splits each visible name, so a word is a variable or a constant, never both.
    names.isVariable = [&isName](QStringView word) { return isName(word) && !isConstantName(word); };
    names.isConstant = [&isName](QStringView word) { return isName(word) && isConstantName(word); };
    // Only a whole-phrase match counts, not a phrase inside the word.
    names.isUnit = [this](QStringView word) {
        return m_units.phraseDetector().wholePhrase(word.toString()).has_value();
    };
    names.isFunction = [this](QStringView word) {
        return m_functions.phraseDetector().wholePhrase(word.toString()).has_value();
    };
    names.isScale = [this](QStringView word) {
        return m_scales.phraseDetector().wholePhrase(word.toString()).has_value();
    };
    for (const TextRange &range : reading::hyphenJoinedWords(string, names))
        proposals.emplaceBack(range, 15, 0, string, plainPiece);
}

} // namespace zalt
