#pragma once

#include "Core/PhraseTrie.h"
#include "Core/StringRangeDetector.h"
#include "ZaltEngine/StringUtilities.h"
#include "ZaltEngine/TextRange.h"

#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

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
// The phrases live in the word cutter's PhraseTrie, beside those of the other detectors, so
// that a line is walked once for all of them; adding a phrase costs a few look-ups.
//
// No lock: the owner fills it during set-up (or for one extraction) from one thread at a time,
// with the other detectors of its word cutter; while none of them changes, several threads may
// detect at once.
template <typename T> class PhraseDetector {
public:
    static constexpr qsizetype kDefaultMaxWordsLookup = 7;

    // `stringRangeDetector` is not owned and must outlive the phrase detector.
    explicit PhraseDetector(StringRangeDetector &stringRangeDetector)
        : m_stringRangeDetector(&stringRangeDetector), m_trie(stringRangeDetector.phraseTrie()),
          m_slot(m_trie->addSlot())
    {
        m_trie->setMaxWords(m_slot, m_maxWordsLookup);
    }
    // The same with phrases in `trie` (of this word cutter) rather than the cutter's own.
    PhraseDetector(StringRangeDetector &stringRangeDetector, std::shared_ptr<PhraseTrie> trie)
        : m_stringRangeDetector(&stringRangeDetector), m_trie(std::move(trie)), m_slot(m_trie->addSlot())
    {
        m_trie->setMaxWords(m_slot, m_maxWordsLookup);
    }
    PhraseDetector(const PhraseDetector &other)
        : m_stringRangeDetector(other.m_stringRangeDetector), m_trie(other.m_trie), m_slot(m_trie->addSlot()),
          m_unfindable(other.m_unfindable), m_maxWordsLookup(other.m_maxWordsLookup)
    {
        m_trie->setMaxWords(m_slot, m_maxWordsLookup);
        for (qsizetype i = 0; i < other.m_keys.size(); ++i)
            insert(other.m_keys.at(i), other.m_objects.at(i));
    }
    PhraseDetector(PhraseDetector &&other) noexcept
        : m_stringRangeDetector(other.m_stringRangeDetector), m_trie(std::move(other.m_trie)),
          m_slot(other.m_slot), m_keys(std::move(other.m_keys)), m_objects(std::move(other.m_objects)),
          m_unfindable(std::move(other.m_unfindable)), m_maxWordsLookup(other.m_maxWordsLookup)
    {
        other.m_trie.reset();
    }
    PhraseDetector &operator=(PhraseDetector other) noexcept
    {
        std::swap(m_stringRangeDetector, other.m_stringRangeDetector);
        std::swap(m_trie, other.m_trie);
        std::swap(m_slot, other.m_slot);
        m_keys.swap(other.m_keys);
        m_objects.swap(other.m_objects);
        m_unfindable.swap(other.m_unfindable);
        std::swap(m_maxWordsLookup, other.m_maxWordsLookup);
        return *this;
    }
    ~PhraseDetector()
    {
        if (m_trie)
            m_trie->removeSlot(m_slot);
    }

    StringRangeDetector &stringRangeDetector() const { return *m_stringRangeDetector; }
    // Registered phrases (in canonical form) with their objects, gathered on each call.
    QHash<QString, T> phrases() const
    {
        QHash<QString, T> phrases = m_unfindable;
        phrases.reserve(m_keys.size() + m_unfindable.size());
        for (qsizetype i = 0; i < m_keys.size(); ++i)
            phrases.insert(m_keys.at(i), m_objects.at(i));
        return phrases;
    }
    // Whether `key` (in canonical form, compared as given) is a registered phrase.
    bool contains(const QString &key) const
    {
        return (m_trie && m_trie->lookup(m_slot, key) >= 0) || m_unfindable.contains(key);
    }
    qsizetype maxWordsLookup() const { return m_maxWordsLookup; }
    void setMaxWordsLookup(qsizetype words)
    {
        m_maxWordsLookup = words;
        m_trie->setMaxWords(m_slot, words);
    }

    // Registers `phrase` for `object`. With `normalize`, the phrase becomes its words joined by
    // single spaces (so surrounding and repeated white space goes, and in full word mode
    // punctuation, digit and "$" runs become words of their own). An empty phrase is stored but
    // never found.
    void add(const QString &phrase, T object, bool normalize = true)
    {
        const QString key =
            canonicalForm(normalize ? m_stringRangeDetector->words(phrase).join(u' ') : phrase);
        insert(key, std::move(object));
    }

    // The matches in `text`, in text order.
    QList<PhraseMatch<T>> detect(const QString &text) const
    {
        QList<PhraseMatch<T>> matches;
        if (m_objects.isEmpty() || !m_trie)
            return matches;
        PhraseTrie::Matches found;
        m_trie->find(*m_stringRangeDetector, m_slot, text, found);
        if (found.isEmpty())
            return matches;
        matches.reserve(found.size());
        for (const PhraseTrie::Match &match : std::as_const(found))
            matches.append(PhraseMatch<T>{m_objects.at(match.object), match.range});
        return matches;
    }
    // The object of the one phrase found over the whole of `text` ("log" in "log"); empty when
    // none, or several, or a shorter one is found.
    std::optional<T> wholePhrase(const QString &text) const
    {
        const QList<PhraseMatch<T>> matches = detect(text);
        if (matches.size() != 1 || matches.front().range.toTextRange() != TextRange{0, text.size()})
            return std::nullopt;
        return matches.front().object;
    }
    // Calls `found(object, range)` for each match in `text`, in text order: what detect() gives,
    // without a list of its own (a detector is asked about every line).
    template <typename Found> void forEachMatch(const QString &text, Found found) const
    {
        if (m_objects.isEmpty() || !m_trie)
            return;
        PhraseTrie::Matches matches;
        m_trie->find(*m_stringRangeDetector, m_slot, text, matches);
        for (const PhraseTrie::Match &match : std::as_const(matches))
            found(m_objects.at(match.object), match.range);
    }

private:
    void insert(const QString &key, T object)
    {
        const int index = m_trie->insert(m_slot, key, static_cast<int>(m_objects.size()));
        if (index == m_objects.size()) {
            m_keys.append(key);
            m_objects.append(std::move(object));
        } else if (index >= 0) {
            m_objects[index] = std::move(object);
        } else {
            m_unfindable.insert(key, std::move(object));
        }
    }

    StringRangeDetector *m_stringRangeDetector;
    std::shared_ptr<PhraseTrie> m_trie;
    int m_slot;
    // The phrases and their objects by the trie's index for the phrase.
    QList<QString> m_keys;
    QList<T> m_objects;
    // Phrases the trie does not hold, as no line can contain them (an empty word).
    QHash<QString, T> m_unfindable;
    qsizetype m_maxWordsLookup = kDefaultMaxWordsLookup;
};

} // namespace zalt
