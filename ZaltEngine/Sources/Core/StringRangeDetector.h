#pragma once

#include "Core/Cache.h"
#include "ZaltEngine/TextRange.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace zalt {

class PhraseTrie;

// Finds the words of a text and the matches of a regular expression in it, remembering both
// per text.
//
// Words. A word never holds white space (Zs, Zl, Zp, U+0009..U+000D, U+0085), is never empty,
// and words come in text order. In full mode every white-space-free chunk is cut further at
// ICU word boundaries (a run of punctuation between two word segments stays one piece), then
// around runs of ASCII digits, of "$", of the radical signs "√", "∛" and "∜" and of the arithmetic
// marks "+", "-", "*", "/", "^", "×", "÷", "−": «12abc» gives «12» «abc», «US$» «US» «$», «(5+3)»
// «(» «5» «+» «3» «)», «√(9» «√» «(» «9», «€/4» «€» «/» «4». In simplified mode the chunks
// are the words. Only full-mode words are cached (keyed by the text), so a text cut once in one mode is never
// answered with the other mode's words; simplified mode serves the set-up, where phrases are cut once each.
//
// Patterns. ICU regular expressions, always with UREGEX_COMMENTS (unescaped white space is
// ignored, an unescaped "#" starts a comment) and with UREGEX_CASE_INSENSITIVE on request.
// A pattern that does not compile gives no matches, silently. Results are cached per text,
// pattern, flags and search range; compiled patterns are kept per thread.
//
// All ranges are CharacterRanges of the searched text (bounds on character boundaries, as
// UTF-16 offsets); a match that starts or ends inside a character is left out.
//
// No lock of its own; the owner switches the mode from one thread at a time. Words and
// patterns may be asked for on several threads at once: the caches are thread-safe themselves,
// and what is kept besides them is kept per thread.
class StringRangeDetector {
public:
    using RangesCache = Cache<QString, QList<TextRange>>;
    // What a pattern search is remembered by: its text, pattern, flags and search range. The
    // text and pattern are shared, not copied, so making and comparing one is cheap.
    struct RegexSearch {
        QString text;
        QString pattern;
        bool caseInsensitive = false;
        bool captureGroups = false;
        std::optional<CharacterRange> searchRange;
        bool operator==(const RegexSearch &) const = default;
    };
    using RegexCache = Cache<RegexSearch, QList<TextRange>>;

    struct Word {
        QString string; // exactly the text in `range`
        CharacterRange range;
        bool operator==(const Word &) const = default;
    };

    StringRangeDetector();

    bool simplifiedWordRangesDetection() const { return m_simplified; }
    void setSimplifiedWordRangesDetection(bool simplified) { m_simplified = simplified; }

    // The detector's own caches; its owner ages and clears them (they are thread-safe).
    RangesCache &wordRangesCache() { return m_wordRangesCache; }
    RegexCache &regexCache() { return m_regexCache; }
    // The phrases of every phrase detector that cuts its words here.
    const std::shared_ptr<PhraseTrie> &phraseTrie() const { return m_phraseTrie; }

    QList<Word> wordRanges(const QString &text);
    QStringList words(const QString &text);
    // The words' ranges only, as UTF-16 ranges: what the phrase detector reads for every line.
    QList<TextRange> wordTextRanges(const QString &text);
    // The same for characters read in place (a line's pieces): no string is made when they
    // are the text just cut.
    QList<TextRange> wordTextRanges(QStringView text);
    // Full-mode words as ICU alone cuts them, uncached: the reference for the short cut that
    // cuts ASCII stretches without ICU.
    static QList<TextRange> fullModeWordsByIcu(QStringView text);

    // Matches of `pattern` in `text` (or in `searchRange` of it), left to right, never
    // overlapping. With `captureGroups`, each match gives its whole range followed by the range
    // of every capture group that took part; otherwise only the whole range.
    QList<CharacterRange> regexRanges(const QString &text, const QString &pattern, bool caseInsensitive,
                                      bool captureGroups,
                                      std::optional<CharacterRange> searchRange = std::nullopt);

private:
    bool m_simplified = false;
    // Both serve a line asked again (by several extractors, or calculated again with the same
    // text): the last few hundred lines are plenty, and a long document's lines are not kept.
    RangesCache m_wordRangesCache{1024};
    RegexCache m_regexCache{4096};
    std::shared_ptr<PhraseTrie> m_phraseTrie;
    // The last full-mode answer: the text, its words and the word cache's count of writes
    // before it was asked.
    struct LastWords {
        QString text;
        QList<TextRange> words;
        quint64 writes = 0;
        bool valid = false;
    } m_lastWords;
};

size_t qHash(const StringRangeDetector::RegexSearch &search, size_t seed = 0);

} // namespace zalt
