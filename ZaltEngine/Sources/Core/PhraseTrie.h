#pragma once

#include "ZaltEngine/TextRange.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QVarLengthArray>

#include <array>
#include <memory>
#include <vector>

namespace zalt {

class StringRangeDetector;

// The phrases of every phrase detector of one word cutter, in one trie of words, so that a line
// is cut, case-folded and walked once however many detectors read it.
//
// Each detector owns a slot: its phrases end at nodes that carry the slot and the detector's
// index for the phrase. A phrase is its words joined by single spaces (in canonical form); the
// trie's edges are whole words, interned as numbers. Walking a line gives, for every slot, what
// a detector of its own would find: from each word, the longest phrase of at most the slot's
// word limit, tried as written before lower-cased, then on after its last word.
//
// The last two lines walked on each thread are kept until a phrase, slot or limit changes, so
// the detectors asking about one line in turn share one walk (and a unit read again in a piece
// of its line does not push the line out). Lines cut in simplified mode (the set-up's) are
// walked each time.
//
// No lock: changed from one thread at a time, like the word cutter; while nothing changes it,
// find() may run on several threads at once.
class PhraseTrie {
public:
    PhraseTrie();
    PhraseTrie(const PhraseTrie &) = delete;
    PhraseTrie &operator=(const PhraseTrie &) = delete;

    struct Match {
        int object; // the slot's index for the phrase
        CharacterRange range;
    };

    // A caller's matches, on its stack: a detector asked about every line fills them without
    // allocating, and one asked inside another's answer has its own.
    using Matches = QVarLengthArray<Match, 8>;

    int addSlot();
    void removeSlot(int slot);
    void setMaxWords(int slot, qsizetype words);

    // Registers `key` (canonical, words joined by single spaces) for `slot` with `object`, unless
    // the slot has it already: the index it has for the key is returned either way. A key with an
    // empty word can never be found and is not stored (-1).
    int insert(int slot, const QString &key, int object);

    // The slot's index for `key` (canonical, words joined by single spaces), or -1.
    int lookup(int slot, const QString &key) const;

    // The slot's matches in `text` (cut by `words` in its current mode), in text order.
    void find(StringRangeDetector &words, int slot, const QString &text, Matches &matches);

private:
    struct Terminal {
        int slot;
        int object;
    };
    struct Node {
        // Nearly every node ends the phrase of one slot at most: held in place, no block of its own.
        QVarLengthArray<Terminal, 1> terminals;
    };
    struct Slot {
        bool used = false;
        qsizetype maxWords = 0;
        std::vector<int> nodes; // where its phrases end
    };
    struct Hit {
        int slot;
        int object;
        qsizetype firstWord;
        qsizetype lastWord;
    };
    struct Walk {
        QString text;
        quint64 version = 0;
        bool valid = false;
        QList<TextRange> words;
        std::vector<Hit> hits;
        std::vector<quint8> slotsHit; // by slot: whether any hit is the slot's (read by every ask)
    };

    // The walks kept on one thread and the scratch of a walk, by slot.
    struct WalkState {
        Walk walks[2];
        int newest = 0;
        std::vector<qsizetype> nextFree;
        std::vector<Hit> best;
        std::vector<int> touched;
    };

    int wordId(QStringView word) const;
    int child(int node, int word) const;
    // find() when the line is not the newest walked on this thread (kept out of line: most
    // asks are answered by that walk).
    [[gnu::noinline]] void findWalking(StringRangeDetector &words, int slot, const QString &text,
                                       Matches &matches);
    void walk(const QString &text, QList<TextRange> words, WalkState &state, Walk &into) const;
    // A line cut in simplified mode, walked and forgotten (kept out of line: a walk is large).
    [[gnu::noinline]] void walkOnce(StringRangeDetector &words, const QString &text, int slot,
                                    Matches &matches);
    static void matchesOf(const Walk &walked, int slot, Matches &matches)
    {
        if (static_cast<size_t>(slot) < walked.slotsHit.size() && walked.slotsHit[static_cast<size_t>(slot)])
            hitsOf(walked, slot, matches);
    }
    // The slot's hits in the walk, which has some.
    static void hitsOf(const Walk &walked, int slot, Matches &matches);

    // The phrases' words by number, and a table of their numbers by a hash of the word (open
    // addressing, at most half full): every word of every line is looked up in it.
    static quint32 wordHash(QStringView word);
    void addWord(QStringView word);
    std::vector<QStringView> m_words;
    // The words' text, copied one after another into blocks that never move (a calculator's
    // 1,500 words would otherwise be as many blocks of their own).
    std::vector<std::unique_ptr<char16_t[]>> m_wordText;
    qsizetype m_wordTextUsed = 0;
    qsizetype m_wordTextLeft = 0;
    std::vector<quint32> m_wordHashes;
    std::vector<int> m_wordTable; // a power of two long; -1 for an empty place
    // For each ASCII first character, the lengths (63 for longer) of the words that start with it.
    std::array<quint64, 128> m_asciiStarts{};
    // The edges below the root, by (node << 32 | word), in open addressing (a power of two
    // long, at most half full): a child is looked up for every phrase word of a line.
    struct Edge {
        quint64 key;
        int node;
    };
    static constexpr quint64 kNoEdge = ~quint64(0);
    static size_t edgePlace(quint64 key, size_t mask)
    {
        return static_cast<size_t>((key * 0x9E3779B97F4A7C15ull) >> 32) & mask;
    }
    // The child of `node` by `word`, made (with no terminal) if there is none.
    int childOrNew(int node, int word);
    std::vector<Edge> m_edges;
    size_t m_edgeCount = 0;
    // The root's children by word, -1 for none: every word of a line starts a walk there.
    std::vector<int> m_rootChildren;
    std::vector<Node> m_nodes{Node()};
    std::vector<Slot> m_slots;
    qsizetype m_maxWords = 0;
    quint64 m_version = 1;
    // The last lines walked, and the scratch of a walk.
    mutable WalkState m_walkState;
};

} // namespace zalt
