#pragma once

#include "ZaltEngine/IsEquatable.h"

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace zalt {

class Context;

// Told after a context's data changed, synchronously, on the thread that changed it (for
// the calculator's global context: while that thread holds the engine-wide lock).
class ContextDelegate {
public:
    virtual ~ContextDelegate() = default;
    virtual void contextUpdated(Context &context) = 0;
};

// Dependencies recorded elsewhere, visited in their order when a context merges them: a
// document run hands over a stretch of its lines at once rather than each line's dictionary.
class DependencySource {
public:
    virtual ~DependencySource() = default;
    virtual void forEach(const std::function<void(const Dictionary &)> &visit) const = 0;
};

// The keyed store of one calculation: `data` (the values), `updates` (keys written with
// update registration) and `dependencies` (keys a result read, with the values seen).
// Writing none under a key removes it. Keys are compared under canonical equivalence.
//
// Contexts are not thread-safe for ordinary operations: a line's or a run's context is used
// by one thread at a time; the calculator's global context is written only while holding
// the calculator's engine-wide lock.
// Copies of data share storage until either side writes.
class Context {
public:
    static inline const QString varPrefix = QStringLiteral("var_");
    static inline const QString hiddenVarPrefix = QStringLiteral("hidden_var_");
    static inline const QString prevResultsKey = QStringLiteral("prev_results");
    static inline const QString prevResultKey = QStringLiteral("prev_result");
    static inline const QString grandTotalKey = QStringLiteral("grand_total");
    static inline const QString grandTotalFormattedKey = QStringLiteral("grand_total_formatted");
    static inline const QString currentTimeKey = QStringLiteral("current_time");
    static inline const QString currentTimeZoneKey = QStringLiteral("current_time_zone");
    static inline const QString precisionKey = QStringLiteral("precision");
    // Followed by a place as written (trimmed, case kept): the place's time-zone identifier.
    static inline const QString geoNamePrefix = QStringLiteral("geo_name");

    Context() = default;
    explicit Context(Dictionary data);
    Context(const Context &) = delete;
    Context &operator=(const Context &) = delete;

    // Not owned; told unless paused. Expired delegates are skipped.
    std::weak_ptr<ContextDelegate> delegate() const { return m_delegate; }
    void setDelegate(std::weak_ptr<ContextDelegate> delegate) { m_delegate = std::move(delegate); }

    const Dictionary &data() const { return m_data; }
    const Dictionary &updates() const { return m_updates; }
    const Dictionary &dependencies() const;
    // The dependencies (merged), moved out: this context has none afterwards. For whoever keeps
    // them beyond the context's life (a line's result), so that they are not copied when made
    // compact while the context still holds them.
    Dictionary takeDependencies();
    bool pauseDelegateUpdates() const { return m_pauseDelegateUpdates; }

    // A line's context works on its document's data in place instead of on a copy, which its
    // first write would make (a whole document's variables for every assignment line).
    // borrowData() moves `lender`'s data into this context, which must have none; returnData()
    // gives it back and leaves this context without data. The lender must not be used in
    // between. Writes that are also updates
    // stay in it (the lender applies the updates afterwards anyway); before any other write
    // (one without update registration, a removal) the lender's data is set apart, so that it
    // gets back what it lent plus the updates, as it would from a copy.
    void borrowData(Context &lender);
    void returnData();

    // A new context with a copy of this one's data only.
    std::shared_ptr<Context> copyContext() const;
    // Takes `data` (keys in canonical form) as its data, sharing it until either side writes;
    // nobody is told. For a document run that takes up what an earlier run of the same lines left.
    void replaceData(const Dictionary &data) { m_data = data; }

    // data[key], or none.
    IsEquatable value(const QString &key) const;
    // data[key] = updates[key] = value (none removes from both); tells the delegate.
    void setValue(const QString &key, const IsEquatable &value);
    // Where a key's entries lie in the data and in the updates (see Dictionary::positionOf()),
    // kept by a caller that reads and writes a few keys on every line.
    struct KeyPositions {
        qsizetype data = -1;
        qsizetype updates = -1;
    };
    // setValue() for a key in canonical form whose entries were last at `positions` (guesses,
    // checked), which are updated.
    void setValue(const QString &key, const IsEquatable &value, KeyPositions &positions);
    // data[key] = value, and updates[key] when registerUpdate; tells the delegate.
    void set(const IsEquatable &value, const QString &key, bool registerUpdate = true);

    void beginUpdates();
    // Ends the pause; tells the delegate once when `notify`.
    void endUpdates(bool notify);
    // Pause, run the block, unpause, tell the delegate once. The caller holds whatever lock
    // guards this context (the engine-wide lock for a calculator's global context).
    void syncUpdate(const std::function<void()> &updateBlock);

    // Each pair in turn: data (and updates when registerUpdates), then the delegate is told.
    void add(const Dictionary &data, bool registerUpdates = true);
    // Merges into the dependencies (a given key replaces the recorded value). Nobody is told.
    // A document run adds every line's dependencies to its context and hardly anyone reads the
    // union, so the dictionaries are kept as given and merged, in order, on the first read.
    void addDependencies(const Dictionary &dependencies);
    // The same for each dictionary of `source` in turn, read on the first read of the
    // dependencies (or the next recording).
    void addDependencies(std::shared_ptr<const DependencySource> source);
    // Records what a computation read: `value` when given, else data[name] when present,
    // else `defaultValue`; when that is none too, the dependency is removed.
    void addDependencyOn(const QString &name, const IsEquatable &value = {},
                         const IsEquatable &defaultValue = {});
    // data[key] for a key in canonical form whose hash (Dictionary::hashOf()) is `hash`, recorded
    // as addDependencyOn(key) records it; none when absent. One look-up for a key that every
    // line reads (the precision).
    IsEquatable recordedValue(const QString &key, uint32_t hash);
    // Records that a computation depends on `key` (in canonical form) not naming anything new,
    // unless a Value or absence is recorded under it already: with data[key] when present, else
    // as absent (IsEquatable::absent()). What addDependencyOn(key, {}, IsEquatable::absent())
    // records, without a string per look-up.
    void addDependencyOnAbsence(QStringView key);
    // The table the recorded dependencies and the writes take their keys from (see KeyTable), so
    // that whoever reads them again compares ids, and a key is held once: not owned, used under
    // its owner's lock; none (the default) records keys by their text only.
    void setKeyTable(KeyTable *table) { m_keyTable = table; }
    // How many times addDependencyOn() was called: a computation that left it unchanged
    // recorded nothing and removed nothing.
    quint64 dependencyRecordings() const { return m_dependencyRecordings; }
    bool hasDependencyOn(const QString &name) const;
    IsEquatable dependencyFor(const QString &name) const;
    // True when some recorded key is present in the data with a value the recorded one does
    // not equal. Keys absent from the data count as unchanged.
    bool hasUpdatesFor(const Dictionary &dependencies) const;

    std::optional<FormattedValue> grandTotalFormatted() const;
    void setGrandTotalFormatted(const std::optional<FormattedValue> &value);
    // The time zone under "current_time_zone" (the local zone, written by the calculator's
    // set-up), or empty when absent or of another kind. Records no dependency.
    std::optional<QTimeZone> currentTimeZone() const;
    // The integer under "precision", or empty.
    std::optional<qint64> precision() const;
    void setPrecision(std::optional<qint64> precision);
    // The time-zone identifier found for a place: the text under "geo_name" + place, or empty
    // when absent or of another kind. Records no dependency.
    std::optional<QString> geoName(const QString &place) const;

    // Variables: every "var_" + name key holding a Value, by name.
    QHash<QString, Value> variables() const;
    bool isHiddenVariable(const QString &name) const;
    std::optional<Value> getVariable(const QString &name) const;
    // "var_" + name = value (none removes), registered as an update.
    void setVariable(const std::optional<Value> &value, const QString &name);

    // Equal data, updates and dependencies (delegate and pause flag do not count).
    bool isEqual(const Context &other) const;

private:
    void notify();
    // Before a data write that is not also an update: the lender's data goes apart from ours.
    void setLenderApart()
    {
        if (m_lender && !m_lenderData)
            m_lenderData = m_data;
    }
    // Merges the dependencies added since the last read.
    void mergePendingDependencies() const
    {
        if (!m_pendingDependencies.empty())
            mergeDependencies();
    }
    void mergeDependencies() const;

    std::weak_ptr<ContextDelegate> m_delegate;
    Dictionary m_data;
    Dictionary m_updates;
    mutable Dictionary m_dependencies;
    struct PendingDependencies {
        Dictionary dependencies;
        std::shared_ptr<const DependencySource> source;
    };
    mutable std::vector<PendingDependencies> m_pendingDependencies;
    bool m_pauseDelegateUpdates = false;
    quint64 m_dependencyRecordings = 0;
    Context *m_lender = nullptr;
    KeyTable *m_keyTable = nullptr;
    std::optional<Dictionary> m_lenderData;
};

using ContextPtr = std::shared_ptr<Context>;

} // namespace zalt
