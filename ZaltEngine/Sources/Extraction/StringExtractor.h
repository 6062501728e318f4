#pragma once

#include "ZaltEngine/Context.h"
#include "ZaltEngine/Extraction.h"

#include <QList>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

namespace zalt {

class StringRangeDetector;
template <typename T> class PhraseDetector;

// What the extractors share: finding phrases and pattern matches in a line as extractions,
// and merging the proposals of all extractors into the line's element list. Ranges are
// UTF-16 offsets into the line. Used on the evaluating thread.
class StringExtractor {
public:
    // Turns the matched text (as written in the line) into the element that stands for it;
    // empty means the match is not taken.
    using ElementFunction = std::function<std::optional<Element>(const QString &matchedText)>;

    explicit StringExtractor(StringRangeDetector &stringRangeDetector);

    StringRangeDetector &stringRangeDetector() const { return m_stringRangeDetector; }

    // Occurrences of the phrases as whole words (longest first, any capitalisation of a
    // lower-case phrase), in text order, never overlapping.
    QList<Extraction> phraseExtractions(const QString &text, const QStringList &phrases, qint64 priority,
                                        qint64 secondaryPriority, const ElementFunction &element) const;
    // The same with a detector the caller filled (and may keep for a fixed phrase list): the
    // matches of `detector` in `text`.
    QList<Extraction> phraseExtractions(const QString &text, const PhraseDetector<QString> &detector,
                                        qint64 priority, qint64 secondaryPriority,
                                        const ElementFunction &element) const;
    // Matches of `pattern` (comments mode); with `captureGroups` every taking part group of
    // a match gives an extraction of its own after the whole match.
    QList<Extraction> regexExtractions(const QString &text, const QString &pattern, bool caseInsensitive,
                                       qint64 priority, qint64 secondaryPriority, bool captureGroups,
                                       const ElementFunction &element) const;
    // Matches of the phrases taken literally, anywhere in the text; where two match at the
    // same place the earlier phrase in the list wins.
    QList<Extraction> regexExtractions(const QString &text, const QStringList &phrases, bool caseInsensitive,
                                       qint64 priority, qint64 secondaryPriority,
                                       const ElementFunction &element) const;

    // Chooses non-overlapping extractions by priority, length, secondary priority and position
    // and fills the stretches between them with plain elements (empty value, untyped text).
    MutableElementList elementList(const QString &text, const QList<Extraction> &extractions) const;

    // `text` with every regular-expression metacharacter escaped, so that it matches literally.
    static QString escapedPattern(const QString &text);

    // The stretch `range` of `text`, as a piece's text. Most pieces are one ASCII character (a
    // space between words, a sign, a bracket, a digit): those share one string each rather than
    // taking an allocation apiece.
    static QString pieceText(const QString &text, TextRange range);

private:
    StringRangeDetector &m_stringRangeDetector;
};

} // namespace zalt
