#include "EmptyDependenciesEvaluator.h"

#include "CharacterBoundaries.h"
#include "PhraseDetector.h"
#include "StringRangeDetector.h"

#include <QVarLengthArray>

#include <algorithm>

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

bool isSimpleText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isSimpleCodeUnit(c.unicode()); });
}

} // namespace

std::optional<ElementList> EmptyDependenciesEvaluator::evaluate(const ElementList &elements, Context &context,
                                                                EvaluationContext &)
{
    // The line's text and the stretches of it that no new variable's name can cross, read from
    // the pieces as they are.
    QVarLengthArray<TextRange, 8> barriers;
    qsizetype length = 0;
    for (const Element &element : elements) {
        for (const AttributedTextElement &piece : element.attributedText().elements())
            length += piece.text().size();
    }
    QString text;
    text.reserve(length);
    for (const Element &element : elements) {
        for (const AttributedTextElement &piece : element.attributedText().elements()) {
            if (barsNames(piece))
                barriers.append(TextRange{text.size(), piece.text().size()});
            text += piece.text();
        }
    }
    // Only the words' ranges are read: no string per word.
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

    // Lower-cased once for the whole line when that keeps every offset (it nearly always does).
    const QString lowered = text.toLower();
    // Below U+0300 a text is its own canonical form: the keys are then read straight from the
    // lowered line, the runs from one word being prefixes of one another.
    if (lowered.size() == text.size() && isSimpleText(lowered)) {
        // The lowered line with room for the prefix before it. Each run's key is the prefix
        // written just before its first word, over text that earlier runs (which start further
        // left) no longer need.
        const QStringView prefix = Context::varPrefix;
        QVarLengthArray<QChar, 256> keys(prefix.size() + lowered.size());
        std::copy(lowered.cbegin(), lowered.cend(), keys.begin() + prefix.size());
        // Where each word's runs end, and room for all of them at once.
        QVarLengthArray<qsizetype, 32> lastRuns(words.size());
        qsizetype runs = 0;
        for (qsizetype first = 0; first < words.size(); ++first) {
            qsizetype lastRun = first + 1;
            if (stretchOf[first] >= 0) {
                const qsizetype limit = std::min(words.size(), first + kMaxNameWords);
                while (lastRun < limit && stretchOf[lastRun] == stretchOf[first])
                    ++lastRun;
            }
            lastRuns[first] = lastRun;
            runs += lastRun - first;
        }
        context.reserveDependencies(runs);
        for (qsizetype first = 0; first < words.size(); ++first) {
            const TextRange &start = words.at(first);
            const qsizetype lastRun = lastRuns[first];
            std::copy(prefix.begin(), prefix.end(), keys.begin() + start.location);
            for (qsizetype last = first; last < lastRun; ++last) {
                const qsizetype length = words.at(last).end() - start.location;
                if (length > 0)
                    context.addDependencyOnAbsence(
                        QStringView(keys.data() + start.location, prefix.size() + length));
            }
        }
        return std::nullopt;
    }

    const bool sameOffsets = lowered.size() == text.size();
    const auto record = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        const QString name = sameOffsets ? lowered.sliced(from, to - from)
                                         : QStringView(text).sliced(from, to - from).toString().toLower();
        context.addDependencyOnAbsence(canonicalForm(Context::varPrefix + name));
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
