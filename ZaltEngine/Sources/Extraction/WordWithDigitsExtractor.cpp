#include "Extraction/WordWithDigitsExtractor.h"

#include "Extraction/StringExtractor.h"
#include "Functions/FunctionManager.h"
#include "Operations/OperatorCollection.h"
#include "Reading/ReadingRules.h"
#include "Units/UnitConverter.h"
#include "Units/UnitManager.h"

namespace zalt {

namespace {

// The object of the one phrase `detector` finds over the whole of `text`, if it finds one.
std::optional<QString> wholePhrase(const PhraseDetector<QString> &detector, const QString &text)
{
    const QList<PhraseMatch<QString>> matches = detector.detect(text);
    if (matches.size() != 1 || matches.front().range.toTextRange() != TextRange{0, text.size()})
        return std::nullopt;
    return matches.front().object;
}

// Whether `name` is a variable a line reads (hidden ones are not).
bool isVariable(const Context &context, const QString &name)
{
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
    if (wholePhrase(m_functionManager.phraseDetector(), letters) ||
        wholePhrase(m_operatorCollection.phraseDetector(), letters))
        return true;
    const std::optional<QString> unit = wholePhrase(m_unitManager.phraseDetector(), letters);
    return unit && m_unitConverter.isCurrency(*unit) && reading::writesMoney(letters, *unit);
}

void WordWithDigitsExtractor::propose(const QString &string, Context &context, QList<Extraction> &proposals)
{
    const qsizetype n = string.size();
    for (qsizetype start = 0; start < n;) {
        if (!string.at(start).isLetter() || (start > 0 && isWordCharacter(string.at(start - 1)))) {
            ++start;
            continue;
        }
        qsizetype digits = start;
        while (digits < n && string.at(digits).isLetter())
            ++digits;
        if (digits == n || !string.at(digits).isDigit()) {
            start = digits;
            continue;
        }
        qsizetype end = digits;
        while (end < n && (string.at(end).isLetter() || string.at(end).isDigit()))
            ++end;
        const QString word = string.sliced(start, end - start);
        const QString letters = string.sliced(start, digits - start);
        const bool known = wholePhrase(m_unitManager.phraseDetector(), word) || isVariable(context, word) ||
                           isVariable(context, letters) || standsBeforeNumber(letters);
        if (!known)
            proposals.emplaceBack(TextRange{start, end - start}, 1, 0, string, plainPiece);
        start = end;
    }
}

} // namespace zalt
