#pragma once

#include "CharacterBoundaries.h"
#include "StringRangeDetector.h"

#include "ZaltEngine/StringUtilities.h"
#include "ZaltEngine/TextRange.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <algorithm>
#include <array>
#include <memory>

namespace zalt {

// One occurrence of a registered phrase: its object and the stretch of the searched text from
// the start of its first word to the end of its last.
template <typename T> struct PhraseMatch {
    T object;
    CharacterRange range;
    bool operator==(const PhraseMatch &) const = default;
};

// Finds registered phrases of up to maxWordsLookup() words in a text, longest first, never
// overlapping, and reports each with the object registered for it.
//
// Both phrases and texts are cut into words by the shared StringRangeDetector, in whatever
// mode it is in at that moment; a candidate joins its words with single spaces, whatever
// separated them in the text. Look-up is case-insensitive in one direction: a candidate is
// tried as written, then lower-cased, so a phrase registered in lower case is found in any
// capitalisation and one registered with capitals only where the text has them. Phrases and
// candidates compare under canonical equivalence. The last registration of a phrase wins.
//
// No lock: the owner fills it during set-up (or for one extraction) and uses it from one
// thread at a time.
template <typename T> class PhraseDetector {
public:
    static constexpr qsizetype kDefaultMaxWordsLookup = 7;

    // `stringRangeDetector` is not owned and must outlive the phrase detector.
    explicit PhraseDetector(StringRangeDetector &stringRangeDetector)
        : m_stringRangeDetector(&stringRangeDetector)
    {
        m_asciiFirstCharacters.fill(false);
    }

    StringRangeDetector &stringRangeDetector() const { return *m_stringRangeDetector; }
    // Registered phrases (in canonical form) with their objects.
    const QHash<QString, T> &dict() const { return m_dict; }
    qsizetype maxWordsLookup() const { return m_maxWordsLookup; }
    void setMaxWordsLookup(qsizetype words) { m_maxWordsLookup = words; }

    // Registers `phrase` for `object`. With `normalize`, the phrase becomes its words joined by
    // single spaces (so surrounding and repeated white space goes, and in full word mode
    // punctuation, digit and "$" runs become words of their own). An empty phrase is stored but
    // never found.
    void add(const QString &phrase, T object, bool normalize = true)
    {
        QString key = normalize ? m_stringRangeDetector->words(phrase).join(u' ') : phrase;
        key = canonicalForm(key);
        if (!key.isEmpty())
            addFirstCharacter(firstCharacter(key));
        // A candidate of k words holds k - 1 spaces; no longer window can find this phrase.
        m_longestPhraseWords = qMax(m_longestPhraseWords, key.count(u' ') + 1);
        m_dict.insert(key, std::move(object));
    }

    // The matches in `text`, in text order.
    QList<PhraseMatch<T>> detect(const QString &text) const
    {
        QList<PhraseMatch<T>> matches;
        if (m_dict.isEmpty())
            return matches;
        const QList<TextRange> words = m_stringRangeDetector->wordTextRanges(text);
        const QStringView view(text);
        // Whether the text needs canonical normalisation at all (it never does below U+0300).
        const bool simpleText =
            std::all_of(view.begin(), view.end(), [](QChar c) { return isSimpleCodeUnit(c.unicode()); });
        QString candidate;
        QString lowered;
        for (qsizetype i = 0; i < words.size();) {
            if (!mayStartPhrase(view.sliced(words[i].location, words[i].length))) {
                ++i;
                continue;
            }
            const qsizetype window = qMin(qMin(m_maxWordsLookup, m_longestPhraseWords), words.size() - i);
            bool matched = false;
            for (qsizetype k = window; k >= 1 && !matched; --k) {
                candidate.resize(0);
                for (qsizetype w = i; w < i + k; ++w) {
                    if (w > i)
                        candidate.append(u' ');
                    candidate.append(view.sliced(words[w].location, words[w].length));
                }
                const T *object = find(candidate, simpleText);
                if (!object && lowerCase(candidate, lowered))
                    object = find(lowered, simpleText);
                if (object) {
                    matches.append(PhraseMatch<T>{*object, {words[i].location, words[i + k - 1].end()}});
                    i += k;
                    matched = true;
                }
            }
            if (!matched)
                ++i;
        }
        return matches;
    }

private:
    static QStringView firstCharacter(QStringView word)
    {
        if (word.size() == 1 || (isSimpleCodeUnit(word[0].unicode()) && isSimpleCodeUnit(word[1].unicode())))
            return word.first(1);
        CharacterBoundaries boundaries(word);
        return word.first(boundaries.next(0));
    }

    void addFirstCharacter(QStringView character)
    {
        if (character.size() == 1 && character[0].unicode() < 0x80)
            m_asciiFirstCharacters[character[0].unicode()] = true;
        else
            m_firstCharacters.insert(canonicalForm(character.toString()));
    }

    bool hasFirstCharacter(QStringView character) const
    {
        if (character.size() == 1 && character[0].unicode() < 0x80)
            return m_asciiFirstCharacters[character[0].unicode()];
        return m_firstCharacters.contains(canonicalForm(character.toString()));
    }

    // Whether the word's first character, as written or lower-cased, begins some phrase.
    bool mayStartPhrase(QStringView word) const
    {
        const QStringView first = firstCharacter(word);
        if (hasFirstCharacter(first))
            return true;
        if (first.size() == 1 && first[0].unicode() < 0x80) {
            const char16_t lower = QChar::toLower(first[0].unicode());
            return lower != first[0].unicode() && m_asciiFirstCharacters[lower];
        }
        const QString lower = first.toString().toLower();
        return lower != first && hasFirstCharacter(lower);
    }

    const T *find(const QString &candidate, bool simple) const
    {
        const auto found = m_dict.constFind(simple ? candidate : canonicalForm(candidate));
        return found == m_dict.cend() ? nullptr : &found.value();
    }

    // Writes the Unicode lower-case mapping of `text` into `lowered`; false when it equals `text`.
    static bool lowerCase(const QString &text, QString &lowered)
    {
        bool ascii = true;
        bool changed = false;
        for (QChar c : text) {
            ascii = ascii && c.unicode() < 0x80;
            changed = changed || (c >= u'A' && c <= u'Z');
        }
        if (ascii) {
            if (!changed)
                return false;
            lowered.resize(text.size());
            for (qsizetype i = 0; i < text.size(); ++i)
                lowered[i] = text[i].toLower();
            return true;
        }
        lowered = text.toLower();
        return lowered != text;
    }

    StringRangeDetector *m_stringRangeDetector;
    QHash<QString, T> m_dict;
    qsizetype m_maxWordsLookup = kDefaultMaxWordsLookup;
    qsizetype m_longestPhraseWords = 0;
    // The first characters of the registered phrases (as written): ASCII ones in a table,
    // the others in canonical form.
    std::array<bool, 128> m_asciiFirstCharacters;
    QSet<QString> m_firstCharacters;
};

} // namespace zalt
