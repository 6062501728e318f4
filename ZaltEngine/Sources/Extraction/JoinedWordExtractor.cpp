#include "Extraction/JoinedWordExtractor.h"

#include "Extraction/StringExtractor.h"
#include "Reading/ReadingRules.h"

namespace zalt {

void JoinedWordExtractor::propose(const QString &string, Context &context, QList<Extraction> &proposals)
{
    const auto isName = [&context](QStringView word) {
        const QString name = word.toString().toLower();
        return context.getVariable(name) && !context.isHiddenVariable(name);
    };
    for (const TextRange &range : reading::hyphenJoinedWords(string, isName))
        proposals.emplaceBack(range, 15, 0, string, plainPiece);
}

} // namespace zalt
