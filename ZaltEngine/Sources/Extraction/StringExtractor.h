#pragma once

#include "Core/Extraction.h"
#include "ZaltEngine/Context.h"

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
    explicit StringExtractor(StringRangeDetector &stringRangeDetector);

    StringRangeDetector &stringRangeDetector() const { return m_stringRangeDetector; }

    // These append proposals to `into` that carry `maker`, which makes the element of each
    // accepted one from its stretch of the line (as written) and its detail.

    // Occurrences of the phrases as whole words (longest first, any capitalisation of a
    // lower-case phrase), in text order, never overlapping; each with `detail`.
    void phraseExtractions(const QString &text, const QStringList &phrases, qint64 priority,
                           qint64 secondaryPriority, const ElementMaker &maker, const IsEquatable &detail,
                           QList<Extraction> &into) const;
    // The same with a detector the caller filled (and may keep for a fixed phrase list): the
    // matches of `detector` in `text`, each with the object registered for its phrase.
    void phraseExtractions(const QString &text, const PhraseDetector<QString> &detector, qint64 priority,
                           qint64 secondaryPriority, const ElementMaker &maker,
                           QList<Extraction> &into) const;
    // Matches of `pattern` (comments mode); with `captureGroups` every taking part group of
    // a match gives an extraction of its own after the whole match.
    void regexExtractions(const QString &text, const QString &pattern, bool caseInsensitive, qint64 priority,
                          qint64 secondaryPriority, bool captureGroups, const ElementMaker &maker,
                          const IsEquatable &detail, QList<Extraction> &into) const;
    // Matches of the phrases taken literally, anywhere in the text; where two match at the
    // same place the earlier phrase in the list wins.
    void regexExtractions(const QString &text, const QStringList &phrases, bool caseInsensitive,
                          qint64 priority, qint64 secondaryPriority, const ElementMaker &maker,
                          const IsEquatable &detail, QList<Extraction> &into) const;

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

// The piece most extractors propose: the stretch as written, typed `type`, whose value holds
// the proposal's detail under `key` (a unit's, function's or operator's identifier, ...).
class KeyedPiece final : public ElementMaker {
public:
    constexpr KeyedPiece(const QString &type, const QString &key) : m_type(&type), m_key(&key) {}
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override;

private:
    const QString *m_type;
    const QString *m_key;
};

// The piece of a word that is one whatever its parts could name ("IPv4", "X-ray"): the stretch
// as written, plain (no type), with no value.
class PlainPiece final : public ElementMaker {
public:
    Element element(const QString &line, TextRange range, const IsEquatable &detail) const override;
};
inline constexpr PlainPiece plainPiece;

} // namespace zalt
