#pragma once

#include "Cache.h"

#include "ZaltEngine/CalculatorResult.h"

#include <optional>

namespace zalt {

// The per-line result cache: for each line text, the newest results (at most `cacheLevel`),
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
    using ResultsCache = Cache<QString, QList<CalculatorResult>>;

    CacheManager();

    int cacheLevel() const { return m_cacheLevel; }
    ResultsCache &cache() { return m_cache; }
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled) { m_enabled = enabled; }

    // Puts `result` first under its line text (the compound string of its typed text; `line`
    // when that is the same, so that the key shares its text), keeping the newest `cacheLevel`
    // results.
    void store(const CalculatorResult &result, const QString &line = QString());
    // The table dependency keys are interned in (see KeyTable).
    KeyTable &keys() { return m_keys; }
    // Between document runs: a table grown too large starts again (the stored results keep
    // their keys, read by their texts from then on).
    void trimKeys();
    // Makes `result` as a stored one is (see the class comment), so that a caller who keeps it
    // too shares what the cache keeps.
    void compact(CalculatorResult &result);
    // The newest result stored under `text` whose dependencies match `data`: every recorded
    // key present in `data` with an equal value, and every recorded key absent from `data`
    // recorded as the empty value (a word that was not a variable).
    std::optional<CalculatorResult> cachedResult(const QString &text, const Dictionary &data) const;

private:
    // Every run of words a line records as a possible variable name is a key.
    static constexpr qsizetype kMaxKeys = 1 << 18;

    int m_cacheLevel = kCacheLevel;
    mutable ResultsCache m_cache;
    bool m_enabled = true;
    KeyTable m_keys;
};

} // namespace zalt
