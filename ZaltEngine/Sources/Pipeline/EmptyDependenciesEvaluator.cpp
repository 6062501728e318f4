#include "EmptyDependenciesEvaluator.h"

#include "PhraseDetector.h"
#include "StringRangeDetector.h"

namespace zalt {

namespace {

// The longest variable name, in words, that the variables extractor looks for.
constexpr qsizetype kMaxNameWords = PhraseDetector<int>::kDefaultMaxWordsLookup;

void recordNotAVariable(Context &context, QStringView name, QString &key)
{
    if (name.isEmpty())
        return;
    key.resize(Context::varPrefix.size());
    key += name.toString().toLower();
    if (context.dependencyFor(key).value())
        return;
    // A word that names a variable the extractors did not take (a hidden one, or one inside a
    // longer piece) keeps the line valid only while that variable keeps its value.
    context.addDependencyOn(key, IsEquatable(), IsEquatable(Value()));
}

} // namespace

std::optional<ElementList> EmptyDependenciesEvaluator::evaluate(const ElementList &elements, Context &context,
                                                                EvaluationContext &)
{
    const QString text = elements.attributedText().compoundString();
    const QList<StringRangeDetector::Word> words = m_stringRangeDetector->wordRanges(text);
    const QStringView line(text);
    QString key = Context::varPrefix;
    for (qsizetype first = 0; first < words.size(); ++first) {
        recordNotAVariable(context, QStringView(trim(words.at(first).string)), key);
        const qsizetype start = words.at(first).range.lower;
        const qsizetype lastRun = std::min(words.size(), first + kMaxNameWords);
        for (qsizetype last = first + 1; last < lastRun; ++last)
            recordNotAVariable(context, line.sliced(start, words.at(last).range.upper - start), key);
    }
    return std::nullopt;
}

} // namespace zalt
