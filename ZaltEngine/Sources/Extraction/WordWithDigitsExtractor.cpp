/*
 * Scans the line for words that begin with letters followed directly by a digit, and proposes each
 * whole word, its letters and digits up to the first other character, as one plain piece at
 * priority 1. A word is left alone when the unit table knows it whole, when it or its letters name
 * a visible variable, or when standsBeforeNumber shows that its letters read on their own.
 */
#include "Extraction/WordWithDigitsExtractor.h"

#include "Extraction/StringExtractor.h"
#include "Functions/FunctionManager.h"
#include "Operations/OperatorCollection.h"
#include "Reading/Labels.h"
#include "Reading/ReadingWords.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"

namespace zalt {

namespace {

// Whether `name` is a variable a line reads (hidden ones are not).
bool isVariable(const Context &context, const QString &name)
{
    // Variables are looked up in lower case.
    const QString lowered = name.toLower();
    return context.getVariable(lowered) && !context.isHiddenVariable(lowered);
}

bool isWordCharacter(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

} // namespace

bool WordWithDigitsExtractor::standsBeforeNumber(const QString &letters) const
{
    if (m_words.isMultiplicationLetter(letters))
        return true;
    if (m_functionManager.phraseDetector().wholePhrase(letters) ||
        m_operatorCollection.phraseDetector().wholePhrase(letters))
        return true;
    const std::optional<QString> unit = m_unitManager.phraseDetector().wholePhrase(letters);
    return unit && m_unitConverter.isCurrency(*unit) && reading::writesMoney(letters, *unit);
}

void WordWithDigitsExtractor::propose(const QString &string, Context &context, QList<Extraction> &proposals)
{
    const qsizetype n = string.size();
    for (qsizetype start = 0; start < n;) {
        // A letter after a letter, digit or "_" starts no word: in "5km2" the "k" is skipped.
        if (!string.at(start).isLetter() || (start > 0 && isWordCharacter(string.at(start - 1)))) {
            ++start;
            continue;
        }
        qsizetype digits = start;
        while (digits < n && string.at(digits).isLetter())
            ++digits;
        // Letters with no digit after them are skipped as a whole.
        if (digits == n || !string.at(digits).isDigit()) {
            start = digits;
            continue;
        }
        qsizetype end = digits;
        // Letters and digits may then alternate: "H2O" and "IPv4" are single words.
        while (end < n && (string.at(end).isLetter() || string.at(end).isDigit()))
            ++end;
        const QString word = string.sliced(start, end - start);
        const QString letters = string.sliced(start, digits - start);
        const bool known = m_unitManager.phraseDetector().wholePhrase(word) || isVariable(context, word) ||
                           isVariable(context, letters) || standsBeforeNumber(letters);
        if (!known)
            proposals.emplaceBack(TextRange{start, end - start}, 1, 0, string, plainPiece);
        // The scan resumes after the word, whether it was proposed or not.
        start = end;
    }
}

} // namespace zalt
