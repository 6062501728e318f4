/*
 * Keeps the phrases of several detectors in one trie whose edges are interned word numbers, so
 * that one walk of a line can answer every detector. insert() interns a key's words, follows or
 * makes the edges (root children in a vector, deeper ones in a hashed table), then tags the end
 * node with the slot and its object. find() reuses the newest kept walk for the same line buffer,
 * and findWalking() tries both kept walks or walks the line anew. walk() follows each word's
 * written and lower-cased forms and keeps, per slot, the longest matches that do not overlap.
 * Adding a phrase, removing a slot or changing a limit bumps m_version, which makes the kept walks
 * stale.
 */
#include "Core/PhraseTrie.h"

#include "Core/CharacterBoundaries.h"
#include "Core/StringRangeDetector.h"
#include "ZaltEngine/StringUtilities.h"

#include <QVarLengthArray>

#include <algorithm>
#include <atomic>
#include <memory>

namespace zalt {

namespace {

// Writes the lower-case mapping of `word` into `lowered`; false when it equals `word`.
bool lowerCase(QStringView word, QString &lowered)
{
    // For a pure ASCII word only A to Z change, so such a word is lowered unit by unit. One with
    // no capitals needs no output at all, and `lowered` is then left as it was.
    bool ascii = true;
    bool changed = false;
    for (QChar c : word) {
        ascii = ascii && c.unicode() < 0x80;
        changed = changed || (c >= u'A' && c <= u'Z');
    }
    if (ascii) {
        if (!changed)
            return false;
        lowered.resize(word.size());
        for (qsizetype i = 0; i < word.size(); ++i)
            lowered[i] = word[i].toLower();
        return true;
    }
    // Other words go through QString's full lowering, which may change the length, and are
    // compared to tell whether anything changed.
    lowered = word.toString().toLower();
    return lowered != word;
}

} // namespace

PhraseTrie::PhraseTrie() = default;

int PhraseTrie::addSlot()
{
    // A freed slot is reused before a new one is appended; m_slots never shrinks, and walks size
    // their per-slot vectors by it.
    const auto unused =
        std::find_if(m_slots.begin(), m_slots.end(), [](const Slot &slot) { return !slot.used; });
    const int slot = unused == m_slots.end() ? static_cast<int>(m_slots.size())
                                             : static_cast<int>(unused - m_slots.begin());
    if (slot == static_cast<int>(m_slots.size()))
        m_slots.emplace_back();
    m_slots[slot].used = true;
    return slot;
}

void PhraseTrie::removeSlot(int slot)
{
    Slot &removed = m_slots[slot];
    // Only the nodes where this slot's phrases end are visited, and other slots' terminals there
    // stay; nodes, edges and interned words are kept, so the same phrase inserted later reuses
    // them.
    for (int node : removed.nodes) {
        auto &terminals = m_nodes[node].terminals;
        terminals.erase(std::remove_if(terminals.begin(), terminals.end(),
                                       [slot](const Terminal &terminal) { return terminal.slot == slot; }),
                        terminals.end());
    }
    removed.nodes.clear();
    removed.used = false;
    // A limit of 0 lets m_maxWords shrink to the largest limit left; the bump below still happens
    // when the limit was already 0, so no kept walk keeps this slot's hits.
    setMaxWords(slot, 0);
    ++m_version;
}

void PhraseTrie::setMaxWords(int slot, qsizetype words)
{
    // A negative limit counts as 0, and the slot then finds nothing.
    words = qMax<qsizetype>(0, words);
    // An unchanged limit leaves the version alone, so the kept walks stay usable.
    if (m_slots[slot].maxWords == words)
        return;
    m_slots[slot].maxWords = words;
    // m_maxWords, how far a walk follows the trie from each word, is the largest limit of any slot
    // (free ones hold 0); the bump makes walks taken under the old limits stale.
    m_maxWords = 0;
    for (const Slot &each : m_slots)
        m_maxWords = qMax(m_maxWords, each.maxWords);
    ++m_version;
}

// The number of a phrase word, or -1. With only "log" registered, m_asciiStarts['l'] has bit 3
// set, so "ln" (bit 2) is refused before hashing, while "lot" is hashed and refused by the table;
// words of 63 units or more share bit 63.
int PhraseTrie::wordId(QStringView word) const
{
    // Most words of a line are numbers and signs no phrase has: a word whose first character
    // and length no phrase word has is not looked up.
    if (!word.isEmpty() && word[0].unicode() < 0x80 &&
        !(m_asciiStarts[word[0].unicode()] & (quint64(1) << qMin<qsizetype>(word.size(), 63))))
        return -1;
    // Before the first insert there is no table to probe.
    if (m_wordTable.empty())
        return -1;
    const quint32 hash = wordHash(word);
    const size_t mask = m_wordTable.size() - 1;
    // Linear probing from the hash's low bits; the table is never more than half full, so an empty
    // place (-1) always ends a miss.
    for (size_t place = hash & mask;; place = (place + 1) & mask) {
        const int id = m_wordTable[place];
        if (id < 0)
            return -1;
        // The stored hash is compared first, so most collisions are settled without comparing
        // text.
        if (m_wordHashes[static_cast<size_t>(id)] == hash && m_words[static_cast<size_t>(id)] == word)
            return id;
    }
}

// Hashes UTF-16 units, so two spellings hash alike only in the same canonical form.
quint32 PhraseTrie::wordHash(QStringView word)
{
    // FNV-1a over the units: words are short.
    quint32 hash = 2166136261u;
    for (const QChar c : word)
        hash = (hash ^ c.unicode()) * 16777619u;
    return hash;
}

void PhraseTrie::addWord(QStringView word)
{
    constexpr qsizetype kTextBlock = 4096;
    // A word that does not fit starts a new block, leaving the old block's rest unused; a word
    // longer than 4096 units gets a block of its own size. Blocks never move, so the views in
    // m_words stay valid as the vectors grow.
    if (word.size() > m_wordTextLeft) {
        m_wordTextLeft = std::max(kTextBlock, word.size());
        m_wordText.push_back(std::make_unique_for_overwrite<char16_t[]>(static_cast<size_t>(m_wordTextLeft)));
        m_wordTextUsed = 0;
    }
    char16_t *const text = m_wordText.back().get() + m_wordTextUsed;
    std::copy(word.utf16(), word.utf16() + word.size(), text);
    m_wordTextUsed += word.size();
    m_wordTextLeft -= word.size();
    // A word's number is its place in m_words and m_wordHashes, which grow together.
    const int id = static_cast<int>(m_words.size());
    m_words.emplace_back(text, word.size());
    m_wordHashes.push_back(wordHash(word));
    // Keeps the table at most half full, which wordId's probing needs in order to stop: from the
    // 4096 places set by the first insert, the 2,049th word doubles it to 8,192 and every word is
    // placed again from its stored hash.
    if (2 * m_words.size() > m_wordTable.size()) {
        // Grown by doubling, every word placed again.
        m_wordTable.assign(std::max<size_t>(64, 2 * m_wordTable.size()), -1);
        const size_t mask = m_wordTable.size() - 1;
        for (size_t each = 0; each < m_words.size(); ++each) {
            size_t place = m_wordHashes[each] & mask;
            while (m_wordTable[place] >= 0)
                place = (place + 1) & mask;
            m_wordTable[place] = static_cast<int>(each);
        }
        return;
    }
    const size_t mask = m_wordTable.size() - 1;
    size_t place = m_wordHashes.back() & mask;
    while (m_wordTable[place] >= 0)
        place = (place + 1) & mask;
    m_wordTable[place] = id;
}

// The root's children are a vector by word number, since every word of a line is tried there;
// deeper children are in the hashed edge table.
int PhraseTrie::child(int node, int word) const
{
    if (node == 0)
        return static_cast<size_t>(word) < m_rootChildren.size() ? m_rootChildren[static_cast<size_t>(word)]
                                                                 : -1;
    if (m_edges.empty())
        return -1;
    // Node and word numbers are non-negative ints, so no real key has every bit set as kNoEdge
    // does.
    const quint64 key = (quint64(node) << 32) | quint32(word);
    const size_t mask = m_edges.size() - 1;
    // Probing ends at the key or at an empty place, which the half-full rule guarantees.
    for (size_t place = edgePlace(key, mask);; place = (place + 1) & mask) {
        const Edge &edge = m_edges[place];
        if (edge.key == key)
            return edge.node;
        if (edge.key == kNoEdge)
            return -1;
    }
}

int PhraseTrie::childOrNew(int node, int word)
{
    // `made` appends a node with no terminals; it changes only m_nodes, so the references into
    // m_rootChildren and m_edges held across it stay valid.
    const auto made = [this] {
        m_nodes.emplace_back();
        return static_cast<int>(m_nodes.size()) - 1;
    };
    if (node == 0) {
        // The root vector grows to cover the new word number, filling the gap with -1.
        if (static_cast<size_t>(word) >= m_rootChildren.size())
            m_rootChildren.resize(static_cast<size_t>(word) + 1, -1);
        int &child = m_rootChildren[static_cast<size_t>(word)];
        if (child < 0)
            child = made();
        return child;
    }
    // Grown before the new edge is placed, so the table is still at most half full after it; a
    // minimum of 64 and doubling keep the size a power of two for the mask.
    if (2 * (m_edgeCount + 1) > m_edges.size()) {
        // Grown by doubling, every edge placed again.
        std::vector<Edge> edges(std::max<size_t>(64, 2 * m_edges.size()), Edge{kNoEdge, -1});
        const size_t mask = edges.size() - 1;
        for (const Edge &edge : m_edges) {
            if (edge.key == kNoEdge)
                continue;
            size_t place = edgePlace(edge.key, mask);
            while (edges[place].key != kNoEdge)
                place = (place + 1) & mask;
            edges[place] = edge;
        }
        m_edges = std::move(edges);
    }
    const quint64 key = (quint64(node) << 32) | quint32(word);
    const size_t mask = m_edges.size() - 1;
    for (size_t place = edgePlace(key, mask);; place = (place + 1) & mask) {
        Edge &edge = m_edges[place];
        if (edge.key == key)
            return edge.node;
        // An empty place means a new edge: a node is made and counted for the next growth check.
        if (edge.key == kNoEdge) {
            edge = Edge{key, made()};
            ++m_edgeCount;
            return edge.node;
        }
    }
}

// With "natural log" and then "log" inserted for one slot, the first makes root→"natural"→"log"
// and the second a root child "log", which is a different node; inserting "natural log" again
// returns the object it already has.
int PhraseTrie::insert(int slot, const QString &key, int object)
{
    if (key.isEmpty())
        return -1;
    // The first insert sets up the tables; both hash tables get 4096 places, a power of two as
    // their masks need.
    if (m_words.empty()) {
        // A calculator's phrases come to some 1,500 words and 3,000 nodes: grow in few steps.
        m_words.reserve(2048);
        m_wordHashes.reserve(2048);
        m_wordTable.assign(4096, -1);
        m_edges.assign(4096, Edge{kNoEdge, -1});
        m_nodes.reserve(4096);
    }
    // A calculator registers some 2,700 phrases as it is built: each word and edge is looked up once.
    const QStringView text(key);
    int node = 0;
    // Running on to start == size lets a trailing space give an empty last word, so "log " returns
    // -1, as do " log" and "log  e" with its double space.
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = start;
        while (end < text.size() && text[end] != u' ')
            ++end;
        if (end == start)
            return -1; // an empty word: no line has it
        const QStringView word = text.sliced(start, end - start);
        int id = wordId(word);
        // A word that no phrase has yet gets the next number, and its first character and length
        // are noted for wordId's quick refusal.
        if (id < 0) {
            id = static_cast<int>(m_words.size());
            addWord(word);
            if (word[0].unicode() < 0x80)
                m_asciiStarts[word[0].unicode()] |= quint64(1) << qMin<qsizetype>(word.size(), 63);
        }
        node = childOrNew(node, id);
        start = end + 1;
    }
    // A slot keeps one object per phrase: a second insert of the key returns the object already
    // held and leaves it in place.
    auto &terminals = m_nodes[node].terminals;
    for (const Terminal &terminal : terminals) {
        if (terminal.slot == slot)
            return terminal.object;
    }
    terminals.push_back({slot, object});
    // The node is remembered so that removeSlot() finds this terminal without scanning every node;
    // the bump makes kept walks, which could miss the new phrase, stale.
    m_slots[slot].nodes.push_back(node);
    ++m_version;
    return object;
}

// Follows the key's words without adding any. A word that is not interned, an empty word or a
// missing edge ends the walk with -1; an empty key gives an empty first word, so it too gives -1.
int PhraseTrie::lookup(int slot, const QString &key) const
{
    int node = 0;
    for (qsizetype start = 0; start <= key.size() && node >= 0;) {
        qsizetype end = key.indexOf(u' ', start);
        if (end < 0)
            end = key.size();
        const int word = end == start ? -1 : wordId(QStringView(key).sliced(start, end - start));
        node = word < 0 ? -1 : child(node, word);
        start = end + 1;
    }
    if (node < 0)
        return -1;
    for (const Terminal &terminal : m_nodes[node].terminals) {
        if (terminal.slot == slot)
            return terminal.object;
    }
    return -1;
}

void PhraseTrie::find(StringRangeDetector &words, int slot, const QString &text, Matches &matches)
{
    // Cleared first, so the caller's array holds only this ask's matches, possibly none.
    matches.clear();
    // The detectors of a line ask in turn: the newest walk is of the line itself (not a copy),
    // recognised without comparing its characters. Most detectors find nothing in a line: that
    // is known from the walk.
    if (!words.simplifiedWordRangesDetection()) [[likely]] {
        // Outside simplified mode, the buffer's address and length are compared, not its
        // characters: the same line asked again by the next detector is answered from the newest
        // walk, as long as the version is unchanged.
        const WalkState &state = m_walkState;
        const Walk &newest = state.walks[state.newest];
        if (newest.valid && newest.version == m_version && newest.text.constData() == text.constData() &&
            newest.text.size() == text.size()) [[likely]] {
            // matchesOf() checks slotsHit first, so a detector with nothing in the line returns at
            // once.
            matchesOf(newest, slot, matches);
            return;
        }
    }
    findWalking(words, slot, text, matches);
}

void PhraseTrie::findWalking(StringRangeDetector &words, int slot, const QString &text, Matches &matches)
{
    // A slot with no phrases finds nothing and needs no walk.
    if (m_slots[slot].nodes.empty())
        return;
    // Lines cut in simplified mode are walked apart, so they never replace the kept walks.
    if (words.simplifiedWordRangesDetection()) {
        walkOnce(words, text, slot, matches);
        return;
    }
    WalkState &state = m_walkState;
    Walk *walked = nullptr;
    // The newest walk is tried before the older one, each by buffer and then by content, so a copy
    // of a recently walked line is not walked again.
    for (Walk *kept : {&state.walks[state.newest], &state.walks[1 - state.newest]}) {
        if (kept->valid && kept->version == m_version &&
            ((kept->text.constData() == text.constData() && kept->text.size() == text.size()) ||
             kept->text == text)) {
            walked = kept;
            break;
        }
    }
    // When neither fits, the older walk is overwritten and becomes the newest. A line found in the
    // older walk leaves `newest` as it is, so later asks for it come back here.
    if (!walked) {
        state.newest = 1 - state.newest;
        walked = &state.walks[state.newest];
        walk(text, words.wordTextRanges(text), state, *walked);
    }
    matchesOf(*walked, slot, matches);
}

void PhraseTrie::walkOnce(StringRangeDetector &words, const QString &text, int slot, Matches &matches)
{
    // A walk of its own, made only here: the lines of the other mode are walked each time.
    Walk walked;
    // Uses the scratch vectors of m_walkState but none of its kept walks; this walk is dropped on
    // return.
    walk(text, words.wordTextRanges(text), m_walkState, walked);
    matchesOf(walked, slot, matches);
}

void PhraseTrie::hitsOf(const Walk &walked, int slot, Matches &matches)
{
    // Read through a const list: the words are shared with the word cache, and a writable access
    // would copy them.
    const QList<TextRange> &walkedWords = walked.words;
    // walk() appends hits by first word, so the matches come out in text order. Each range runs
    // from the start of the first word to the end of the last, taking in whatever separates them.
    for (const Hit &hit : walked.hits) {
        if (hit.slot == slot)
            matches.append(Match{hit.object, CharacterRange{walkedWords.at(hit.firstWord).location,
                                                            walkedWords.at(hit.lastWord).end()}});
    }
}

void PhraseTrie::walk(const QString &text, QList<TextRange> words, WalkState &state, Walk &into) const
{
    // The text and version are kept so that find() and findWalking() can tell whether this walk is
    // still current.
    into.text = text;
    into.version = m_version;
    into.valid = true;
    into.words = std::move(words);
    into.hits.clear();
    // Sized to every slot, all zero, so matchesOf() can index it by any slot number.
    into.slotsHit.assign(m_slots.size(), 0);
    const qsizetype count = into.words.size();
    // A line with no words, or every limit at 0, leaves a valid walk with no hits.
    if (count == 0 || m_maxWords == 0)
        return;

    // Each word as written and lower-cased, as the number of that word in the phrases (-1 for
    // a word none has). Canonical forms are needed only where a text has code units from
    // U+0300 on; a lower-cased word is looked up as it comes otherwise.
    const QStringView view(text);
    // When every unit passes isSimpleCodeUnit, words are looked up as they stand; otherwise each
    // is first put in canonical form to match the keys.
    const bool simpleText =
        std::all_of(view.begin(), view.end(), [](QChar c) { return isSimpleCodeUnit(c.unicode()); });
    QVarLengthArray<int, 32> exact(count);
    QVarLengthArray<int, 32> lowered(count);
    QString lower;
    for (qsizetype w = 0; w < count; ++w) {
        const TextRange range = into.words.at(w);
        const QStringView word = view.sliced(range.location, range.length);
        exact[w] = simpleText ? wordId(word) : wordId(canonicalForm(word.toString()));
        // The lowered number starts as the written one, so a word with no capitals is looked up
        // once and both paths below share it.
        lowered[w] = exact[w];
        if (lowerCase(word, lower))
            lowered[w] = simpleText ? wordId(lower) : wordId(canonicalForm(lower));
    }

    // From each word, the longest phrase of each slot (as written before lower-cased); a slot
    // takes it unless its previous match still covers the word.
    const size_t slotCount = m_slots.size();
    std::vector<qsizetype> &nextFree = state.nextFree;
    std::vector<Hit> &bests = state.best;
    std::vector<int> &touched = state.touched;
    nextFree.assign(slotCount, 0);
    bests.assign(slotCount, Hit{0, 0, 0, -1});
    for (qsizetype first = 0; first < count; ++first) {
        // Two paths are followed from each word, one through the written words and one through the
        // lowered ones; a word no phrase has (-1) ends its path.
        int exactNode = exact[first] >= 0 ? child(0, exact[first]) : -1;
        int lowerNode = lowered[first] == exact[first] ? exactNode
                        : lowered[first] >= 0          ? child(0, lowered[first])
                                                       : -1;
        touched.clear();
        // `note` overwrites the slot's best each time a longer phrase ends, so after the loop it
        // holds the longest; a slot enters `touched` once per start word, when its lastWord is
        // still -1.
        const auto note = [&](const Terminal &terminal, qsizetype words) {
            Hit &best = bests[static_cast<size_t>(terminal.slot)];
            if (best.lastWord < 0)
                touched.push_back(terminal.slot);
            best = {terminal.slot, terminal.object, first, first + words - 1};
        };
        for (qsizetype words = 1; exactNode >= 0 || lowerNode >= 0; ++words) {
            if (exactNode >= 0) {
                for (const Terminal &terminal : m_nodes[exactNode].terminals) {
                    // A phrase longer than its slot's limit is passed over, while the walk goes on
                    // for other slots up to m_maxWords.
                    if (m_slots[terminal.slot].maxWords >= words)
                        note(terminal, words);
                }
            }
            if (lowerNode >= 0 && lowerNode != exactNode) {
                for (const Terminal &terminal : m_nodes[lowerNode].terminals) {
                    // At equal length the written form wins, because a lowered phrase counts only
                    // if the written node ends none of that slot's. A phrase "log" is thus found
                    // in "LOG" by the lowered path, while one registered as "Log" is found only
                    // where the text writes "Log".
                    const bool written = exactNode >= 0 && std::any_of(m_nodes[exactNode].terminals.cbegin(),
                                                                       m_nodes[exactNode].terminals.cend(),
                                                                       [&](const Terminal &t) {
                                                                           return t.slot == terminal.slot;
                                                                       });
                    if (!written && m_slots[terminal.slot].maxWords >= words)
                        note(terminal, words);
                }
            }
            const qsizetype next = first + words;
            // The walk stops at the largest limit of any slot or at the end of the line; both
            // paths then advance by the same next word.
            if (words >= m_maxWords || next >= count)
                break;
            exactNode = exactNode >= 0 && exact[next] >= 0 ? child(exactNode, exact[next]) : -1;
            lowerNode = lowerNode >= 0 && lowered[next] >= 0 ? child(lowerNode, lowered[next]) : -1;
        }
        // Matches are taken greedily in start order: a slot's best is kept only if it starts at or
        // after its previous match's end. With "natural log" and "log" in one slot, "natural log
        // 5" keeps words 0 to 1 and sets nextFree to 2, so "log" from word 1 is dropped.
        for (int slot : touched) {
            Hit &best = bests[static_cast<size_t>(slot)];
            if (first >= nextFree[static_cast<size_t>(slot)]) {
                into.hits.push_back(best);
                into.slotsHit[static_cast<size_t>(slot)] = 1;
                nextFree[static_cast<size_t>(slot)] = best.lastWord + 1;
            }
            // Resetting lastWord clears the slot's best for the next start word, whether or not it
            // was kept.
            best.lastWord = -1;
        }
    }
}

} // namespace zalt
