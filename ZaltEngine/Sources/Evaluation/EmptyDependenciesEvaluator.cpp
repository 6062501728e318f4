#include "Evaluation/EmptyDependenciesEvaluator.h"

#include "Core/CharacterBoundaries.h"
#include "Core/PhraseDetector.h"
#include "Core/StringRangeDetector.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cstring>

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
// Piece types are held once per process (see AttributedText): nearly always the same string.
bool isType(const QString &type, const QString &name)
{
    return type.size() == name.size() && (type.constData() == name.constData() ||
                                          std::memcmp(type.constData(), name.constData(),
                                                      static_cast<size_t>(type.size()) * sizeof(QChar)) == 0);
}

bool barsNames(const AttributedTextElement &piece)
{
    const std::optional<QString> &type = piece.type();
    if (!type)
        return false;
    if (isType(*type, AttributedText::operatorAttributeName))
        return piece.text().compare(QLatin1String("x"), Qt::CaseInsensitive) != 0;
    return isType(*type, AttributedText::operatorSymbolAttributeName) ||
           isType(*type, AttributedText::commentAttributeName) ||
           isType(*type, AttributedText::headerAttributeName) ||
           isType(*type, AttributedText::labelAttributeName) ||
           isType(*type, AttributedText::parenthesisAttributeName);
}

bool isSimpleText(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return isSimpleCodeUnit(c.unicode()); });
}

bool isAscii(QStringView text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
}

} // namespace

std::optional<ElementList> EmptyDependenciesEvaluator::evaluate(const ElementList &elements, Context &context,
                                                                EvaluationContext &)
{
    // The line's text and the stretches of it that no new variable's name can cross. The pieces
    // of a calculated line are consecutive stretches of the line itself, read there in place;
    // pieces made otherwise are joined.
    QVarLengthArray<TextRange, 8> barriers;
    qsizetype lineLength = 0;
    const QChar *lineStart = nullptr;
    bool inPlace = true;
    for (const Element &element : elements) {
        for (const AttributedTextElement &piece : element.attributedText().elements()) {
            const QStringView chars = piece.text();
            if (barsNames(piece))
                barriers.append(TextRange{lineLength, chars.size()});
            if (chars.isEmpty())
                continue;
            if (!lineStart)
                lineStart = chars.data();
            else if (chars.data() != lineStart + lineLength)
                inPlace = false;
            lineLength += chars.size();
        }
    }
    if (lineLength == 0)
        return std::nullopt;
    QString joined;
    QStringView text(lineStart, lineLength);
    if (!inPlace) {
        joined.reserve(lineLength);
        for (const Element &element : elements) {
            for (const AttributedTextElement &piece : element.attributedText().elements())
                joined += piece.text();
        }
        text = joined;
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

    // Lower-cased once for the whole line when that keeps every offset (it nearly always does):
    // an ASCII line straight into the keys below, any other through a lower-cased copy.
    const bool ascii = isAscii(text);
    const QString lowered = ascii ? QString() : text.toString().toLower();
    // Below U+0300 a text is its own canonical form: the keys are then read straight from the
    // lowered line, the runs from one word being prefixes of one another.
    if (ascii || (lowered.size() == text.size() && isSimpleText(lowered))) {
        // The lowered line with room for the prefix before it. Each run's key is the prefix
        // written just before its first word, over text that earlier runs (which start further
        // left) no longer need.
        const QStringView prefix = Context::varPrefix;
        QVarLengthArray<QChar, 256> keys(prefix.size() + text.size());
        if (ascii) {
            std::transform(text.begin(), text.end(), keys.begin() + prefix.size(), [](QChar c) {
                const char16_t unit = c.unicode();
                return QChar(unit >= u'A' && unit <= u'Z' ? char16_t(unit + (u'a' - u'A')) : unit);
            });
        } else {
            std::copy(lowered.cbegin(), lowered.cend(), keys.begin() + prefix.size());
        }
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
            QChar *key = keys.data() + start.location;
            std::copy(prefix.begin(), prefix.end(), key);
            // The runs from one word extend one another: their keys are hashed as they grow.
            Dictionary::PrefixHasher hasher(reinterpret_cast<const char16_t *>(key));
            for (qsizetype last = first; last < lastRun; ++last) {
                const qsizetype length = words.at(last).end() - start.location;
                if (length > 0)
                    context.addDependencyOnAbsence(QStringView(key, prefix.size() + length),
                                                   hasher.hashTo(prefix.size() + length));
            }
        }
        return std::nullopt;
    }

    const bool sameOffsets = lowered.size() == text.size();
    const auto record = [&](qsizetype from, qsizetype to) {
        if (to <= from)
            return;
        const QString name =
            sameOffsets ? lowered.sliced(from, to - from) : text.sliced(from, to - from).toString().toLower();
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
