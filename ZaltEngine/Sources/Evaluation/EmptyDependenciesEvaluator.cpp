#include "EmptyDependenciesEvaluator.h"

#include "PhraseDetector.h"
#include "StringRangeDetector.h"

#include <QVarLengthArray>

namespace zalt {

namespace {

// The longest variable name, in words, that the variables extractor looks for.
constexpr qsizetype kMaxNameWords = PhraseDetector<int>::kDefaultMaxWordsLookup;

// Pieces no name of a new variable can hold, so that a run of words touching one is no possible
// name. Operator symbols, comments, headers and labels win over any variable piece that overlaps
// them. Operator words (but the letter x, which may be part of a name), the assignment sign and
// brackets are pieces an assignment never takes into the name it defines; the variables that
// exist before a line is first calculated (script and built-in ones) are recorded by the
// variables extractor with their values.
bool barsNames(const AttributedTextElement &piece)
{
    const std::optional<QString> &type = piece.type();
    if (!type)
        return false;
    if (*type == AttributedText::operatorAttributeName)
        return piece.text().compare(QLatin1String("x"), Qt::CaseInsensitive) != 0;
    return *type == AttributedText::operatorSymbolAttributeName ||
           *type == AttributedText::commentAttributeName || *type == AttributedText::headerAttributeName ||
           *type == AttributedText::labelAttributeName || *type == AttributedText::parenthesisAttributeName;
}

class DependencyRecorder {
public:
    explicit DependencyRecorder(Context &context) : m_context(context), m_key(Context::varPrefix) {}

    // Records that the line depends on `name` (already lower-cased) not being a variable. A key
    // met before on the line is looked up without building a new string.
    void record(QStringView name)
    {
        if (name.isEmpty())
            return;
        m_key.truncate(Context::varPrefix.size());
        m_key.append(name);
        const QString key = canonicalForm(m_key);
        const auto recorded = m_context.dependencies().constFind(key);
        if (recorded != m_context.dependencies().cend() && recorded.value().value())
            return; // a variable the extractors found, or a word recorded already
        // A variable the extractors did not take (a hidden one, or one inside a longer piece)
        // keeps its current value as the dependency, so that the line stays valid only while the
        // variable keeps it.
        m_context.addDependencyOn(QString(key.constData(), key.size()), IsEquatable(), IsEquatable(Value()));
    }

private:
    Context &m_context;
    QString m_key;
};

} // namespace

std::optional<ElementList> EmptyDependenciesEvaluator::evaluate(const ElementList &elements, Context &context,
                                                                EvaluationContext &)
{
    const AttributedText attributedText = elements.attributedText();
    const QString text = attributedText.compoundString();
    // Only the words' ranges are read: no string per word.
    const QList<TextRange> words = m_stringRangeDetector.wordTextRanges(text);
    if (words.isEmpty())
        return std::nullopt;

    // The stretches of the line that no new variable's name can cross.
    QVarLengthArray<TextRange, 8> barriers;
    qint64 offset = 0;
    for (const AttributedTextElement &piece : attributedText.elements()) {
        if (barsNames(piece))
            barriers.append(TextRange{offset, piece.text().size()});
        offset += piece.text().size();
    }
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

    // Lower-cased once for the whole line when that keeps every offset (it nearly always does).
    const QString lowered = text.toLower();
    const bool sameOffsets = lowered.size() == text.size();
    const auto lowerCased = [&](qsizetype from, qsizetype to, QString &scratch) -> QStringView {
        if (sameOffsets)
            return QStringView(lowered).sliced(from, to - from);
        scratch = QStringView(text).sliced(from, to - from).toString().toLower();
        return scratch;
    };

    DependencyRecorder recorder(context);
    QString scratch;
    for (qsizetype first = 0; first < words.size(); ++first) {
        const TextRange &start = words.at(first);
        recorder.record(lowerCased(start.location, start.end(), scratch));
        if (stretchOf[first] < 0)
            continue;
        const qsizetype lastRun = std::min(words.size(), first + kMaxNameWords);
        for (qsizetype last = first + 1; last < lastRun && stretchOf[last] == stretchOf[first]; ++last)
            recorder.record(lowerCased(start.location, words.at(last).end(), scratch));
    }
    return std::nullopt;
}

} // namespace zalt
