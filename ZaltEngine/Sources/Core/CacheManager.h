#pragma once

#include "Core/Cache.h"
#include "Core/CalculatorResult.h"
#include "Core/KeyTable.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

namespace zalt {

// The results stored under one line text, newest first, in place: most line texts only ever
// get one, and a list of their own would cost an allocation each. None of them is null.
template <int Capacity> class NewestResults {
public:
    qsizetype size() const
    {
        qsizetype size = 0;
        while (size < Capacity && !m_results[static_cast<size_t>(size)].isNull())
            ++size;
        return size;
    }
    bool isEmpty() const { return m_results[0].isNull(); }
    const SharedCalculatorResult &at(qsizetype i) const { return m_results[static_cast<size_t>(i)]; }
    const SharedCalculatorResult *begin() const { return m_results.data(); }
    const SharedCalculatorResult *end() const { return m_results.data() + size(); }

    // `result` (not null) first, then the newest of these while there is room.
    NewestResults prepending(SharedCalculatorResult result) const
    {
        NewestResults made;
        made.m_results[0] = std::move(result);
        std::copy(m_results.begin(), m_results.end() - 1, made.m_results.begin() + 1);
        return made;
    }
    // These without `result`, in their order.
    NewestResults without(const CalculatorResult &result) const
    {
        NewestResults made;
        size_t kept = 0;
        for (const SharedCalculatorResult &each : *this) {
            if (&*each != &result)
                made.m_results[kept++] = each;
        }
        return made;
    }

private:
    std::array<SharedCalculatorResult, Capacity> m_results;
};

// The per-line result cache: for each line text, the newest results (at most `kCacheLevel`),
// each valid while the context values it recorded as dependencies still hold. Bounded by the
// underlying Cache's entry limit as well. Used under the engine-wide lock.
//
// A stored result is kept without spare room in its pieces and dependencies, and with the
// dependency keys of all stored results shared, since a long document keeps one for every
// line and most lines read the same few words: each key is interned in keys(), which the
// calculator's line contexts record their dependencies with, so that those are shared as
// recorded.
class CacheManager {
public:
    static constexpr int kCacheLevel = 3;
    // Every run of words a line records as a possible variable name is a key: the key table keeps
    // room for this many beyond twice those held (see trimKeys()).
    static constexpr qsizetype kMaxKeys = 1 << 18;
    using StoredResults = NewestResults<kCacheLevel>;
    using ResultsCache = Cache<QString, StoredResults>;

    CacheManager();

    ResultsCache &cache() { return m_cache; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Puts `result` first under its line text (the compound string of its typed text; `line`
    // when that is the same, so that the key shares its text), keeping the newest `kCacheLevel`
    // results. The shared form is kept as it is: made compact (see compact()) and without a
    // script log.
    void store(const CalculatorResult &result, const QString &line = QString());
    void store(const SharedCalculatorResult &result, const QString &line = QString());
    // The same where `text` is known to be the result's compound string.
    void storeUnder(const SharedCalculatorResult &result, const QString &text);
    // Takes `result` out of those stored under its line text, where it is.
    void remove(const CalculatorResult &result);
    // The table dependency keys are interned in (see KeyTable).
    KeyTable &keys() { return m_keys; }
    // Between document runs: a table grown too large starts again (the stored results keep
    // their keys, read by their texts from then on). Too large is well beyond what is in use:
    // `held` ids, counted with repeats, held by whoever reads them again (the kept run), whose
    // own lines' keys never count as too many, however long the document.
    void trimKeys(qsizetype held);
    // Makes `result` as a stored one is (see the class comment), so that a caller who keeps it
    // too shares what the cache keeps.
    void compact(CalculatorResult &result);
    // The newest result stored under `text` whose dependencies match `data`: every recorded
    // key present in `data` with an equal value, and every recorded key absent from `data`
    // recorded as absent (a word that was not a variable), or as the empty value for a key that
    // is not a variable's.
    std::optional<CalculatorResult> cachedResult(const QString &text, const Dictionary &data) const;
    // The same, shared with the cache; null when there is none.
    SharedCalculatorResult sharedResult(const QString &text, const Dictionary &data) const;

private:
    // Which keys a dictionary holds, by their ids in keys(): a recorded key that is not there
    // needs no search. Most recorded keys are words a line was checked against as names, which
    // no line defined. Follows the dictionary it was last given while that only gains keys.
    class KeyFilter {
    public:
        // Brings the filter up to `data`, for a test of `lookUps` recorded keys; false when it
        // does not follow `data` (then each key is searched for). Starting again from the keys of
        // another dictionary, or of one that lost a key, costs a look-up per key: it waits until
        // tests have searched for as many keys, so that data that keeps changing so costs at most
        // twice the searches.
        bool follow(const Dictionary &data, KeyTable &keys, qsizetype lookUps);
        bool holds(int32_t id) const
        {
            const size_t word = static_cast<size_t>(id) / 64;
            return word < m_bits.size() && (m_bits[word] >> (static_cast<size_t>(id) % 64) & 1);
        }

    private:
        Dictionary::KeysStamp m_stamp;
        quint64 m_keys = 0;
        std::vector<uint64_t> m_bits;
        qsizetype m_searched = 0;
    };

    bool dependenciesHold(const Dictionary &recorded, const Dictionary &data) const;

    mutable ResultsCache m_cache;
    bool m_enabled = true;
    // Interned into by the look-ups too (the keys of the data they test against).
    mutable KeyTable m_keys;
    // For the data results are tested against (on the thread that holds the engine-wide lock).
    mutable KeyFilter m_dataKeys;
};

} // namespace zalt
