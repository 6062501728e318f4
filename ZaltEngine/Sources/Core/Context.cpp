/*
 * Holds a calculation context's values by canonical key in `m_data`. Writes that ask for
 * registration are also recorded in `m_updates`. Reads record what they saw in `m_dependencies`,
 * so hasUpdatesFor can later tell whether a line's inputs changed. Writes notify a weakly held
 * delegate unless paused by beginUpdates/endUpdates or syncUpdate. A context may borrow another's
 * data with borrowData and must give it back with returnData. Dependencies added in bulk wait in a
 * pending list and are merged before m_dependencies is read. With a key table, keys are interned
 * so that dictionaries share one text per key.
 */
#include "ZaltEngine/Context.h"

#include "Core/KeyTable.h"

#include <algorithm>
#include <utility>

namespace zalt {

namespace {
// The first room reserved for a line's dependencies.
constexpr qsizetype kFirstDependencies = 16;
} // namespace

Context::Context(Dictionary data)
{
    // Keys are canonicalised here, as every lookup canonicalises too, so any spelling given finds
    // them.
    for (auto it = data.cbegin(); it != data.cend(); ++it)
        m_data.insert(canonicalForm(it.key()), it.value());
}

std::shared_ptr<Context> Context::copyContext() const
{
    // Only the data is copied: updates, dependencies, delegate and lender stay behind.
    auto copy = std::make_shared<Context>();
    copy->m_data = m_data;
    return copy;
}

IsEquatable Context::value(const QString &key) const
{
    return m_data.value(canonicalForm(key));
}

void Context::borrowData(Context &lender)
{
    // The lender is left empty until returnData; m_lenderData is cleared so that an earlier
    // borrow's copy is not given back.
    m_lender = &lender;
    m_lenderData.reset();
    m_data = std::move(lender.m_data);
    lender.m_data = Dictionary();
}

void Context::returnData()
{
    // Without a borrow this does nothing, so a second call is harmless.
    if (!m_lender)
        return;
    // A kept copy, when there is one, goes back in preference to this context's data, which may
    // include writes made while borrowing.
    m_lender->m_data = m_lenderData ? std::move(*m_lenderData) : std::move(m_data);
    m_data = Dictionary();
    m_lender = nullptr;
    m_lenderData.reset();
}

void Context::setValue(const QString &key, const IsEquatable &value)
{
    set(value, key, true);
}

// The key is used as given, not canonicalised; `positions` carries per-dictionary hints for
// inserting it and is reset when the key is removed.
void Context::setValue(const QString &key, const IsEquatable &value, KeyPositions &positions)
{
    // A None value removes the key.
    if (value.isNone()) {
        setLenderApart();
        m_data.remove(key);
        m_updates.remove(key);
        positions = KeyPositions();
    } else {
        m_data.insert(key, value, positions.data);
        m_updates.insert(key, value, positions.updates);
    }
    if (!m_pauseDelegateUpdates)
        notify();
}

void Context::set(const IsEquatable &value, const QString &key, bool registerUpdate)
{
    const QString k = canonicalForm(key);
    // Writes that are not registered, and removals, first call setLenderApart.
    if (!registerUpdate || value.isNone())
        setLenderApart();
    if (value.isNone()) {
        m_data.remove(k);
        if (registerUpdate)
            m_updates.remove(k);
    } else if (m_keyTable) {
        // The key is the table's text, held once however many dictionaries hold it.
        const int32_t id = m_keyTable->intern(k);
        // Both dictionaries store the interned id, not a fresh copy of the key text.
        m_data.insert(*m_keyTable, id, value);
        if (registerUpdate)
            m_updates.insert(*m_keyTable, id, value);
    } else {
        m_data.insert(k, value);
        if (registerUpdate)
            m_updates.insert(k, value);
    }
    if (!m_pauseDelegateUpdates)
        notify();
}

void Context::beginUpdates()
{
    m_pauseDelegateUpdates = true;
}

void Context::endUpdates(bool notifyDelegate)
{
    m_pauseDelegateUpdates = false;
    if (notifyDelegate)
        notify();
}

// Unlike endUpdates(false), this always notifies once after the block.
void Context::syncUpdate(const std::function<void()> &updateBlock)
{
    m_pauseDelegateUpdates = true;
    updateBlock();
    m_pauseDelegateUpdates = false;
    notify();
}

void Context::add(const Dictionary &data, bool registerUpdates)
{
    // A context without data, delegate or update registration takes the dictionary as it
    // is: the storage stays shared until either side writes (a line's context per line).
    if (m_data.isEmpty() && !registerUpdates && m_delegate.expired() && !m_lender) {
        // This takes the shared dictionary whole instead of copying entries one by one.
        m_data = data;
        return;
    }
    if (!registerUpdates)
        setLenderApart();
    for (auto it = data.cbegin(); it != data.cend(); ++it) {
        // The update record uses the canonical key too.
        const QString key = canonicalForm(it.key());
        // A key in canonical form already is taken as the dictionary holds it.
        if (key.isSharedWith(it.key()))
            m_data.insert(data, it);
        else
            m_data.insert(key, it.value());
        if (registerUpdates)
            m_updates.insert(key, it.value());
        // When not paused, the delegate hears once per entry, so three keys give three
        // notifications.
        if (!m_pauseDelegateUpdates)
            notify();
    }
}

const Dictionary &Context::dependencies() const
{
    // Pending dependencies are merged first, so the caller sees every source added.
    mergePendingDependencies();
    return m_dependencies;
}

Dictionary Context::takeDependencies()
{
    mergePendingDependencies();
    // The caller gets the merged record and the context starts over with an empty one.
    return std::exchange(m_dependencies, Dictionary());
}

void Context::mergeDependencies() const
{
    const auto merge = [this](const Dictionary &dependencies) {
        // The first dictionary is taken whole and shared; later ones are inserted entry by entry.
        if (m_dependencies.isEmpty()) {
            m_dependencies = dependencies;
            return;
        }
        for (auto it = dependencies.cbegin(); it != dependencies.cend(); ++it)
            m_dependencies.insert(dependencies, it);
    };
    for (const PendingDependencies &pending : m_pendingDependencies) {
        // A source calls `merge` for each dictionary it yields.
        if (pending.source)
            pending.source->forEach(merge);
        else
            merge(pending.dependencies);
    }
    // Cleared so that nothing is merged twice.
    m_pendingDependencies.clear();
}

void Context::addDependencies(const Dictionary &dependencies)
{
    // Empty dictionaries are not queued.
    if (!dependencies.isEmpty())
        m_pendingDependencies.push_back({dependencies, nullptr});
}

void Context::addDependencies(std::shared_ptr<const DependencySource> source)
{
    if (source)
        m_pendingDependencies.push_back({Dictionary(), std::move(source)});
}

void Context::addDependencyOn(const QString &name, const IsEquatable &value, const IsEquatable &defaultValue)
{
    mergePendingDependencies();
    // The count rises even when nothing ends up recorded.
    ++m_dependencyRecordings;
    const QString k = canonicalForm(name);
    IsEquatable recorded = value;
    // A None value falls back to the current data, then to `defaultValue`; when all are None, any
    // earlier record of the key is dropped.
    if (recorded.isNone()) {
        auto found = m_data.constFind(k);
        recorded = found != m_data.cend() ? found.value() : defaultValue;
    }
    if (recorded.isNone()) {
        m_dependencies.remove(k);
        return;
    }
    // A line records about a dozen: room for them saves regrowing from one.
    if (m_dependencies.isEmpty())
        m_dependencies.reserve(kFirstDependencies);
    if (m_keyTable)
        m_dependencies.insert(*m_keyTable, m_keyTable->intern(k), recorded);
    else
        m_dependencies.insert(k, recorded);
}

// The key must already be canonical, with its hash given. The current value is returned and
// recorded; a missing or None value drops the record and returns None.
IsEquatable Context::recordedValue(const QString &key, uint32_t hash)
{
    mergePendingDependencies();
    ++m_dependencyRecordings;
    const IsEquatable *current = m_data.find(key, hash);
    if (!current || current->isNone()) {
        if (m_dependencies.find(key, hash))
            m_dependencies.remove(key);
        return IsEquatable();
    }
    const IsEquatable value = *current;
    if (m_dependencies.isEmpty())
        m_dependencies.reserve(kFirstDependencies);
    if (m_keyTable)
        m_dependencies.insert(*m_keyTable, m_keyTable->intern(key, hash), value);
    else
        m_dependencies.insert(key, value);
    return value;
}

void Context::addDependencyOnAbsence(QStringView key)
{
    mergePendingDependencies();
    static const IsEquatable absent = IsEquatable::absent();
    const uint32_t hash = Dictionary::hashOf(key);
    const int32_t id = m_keyTable ? m_keyTable->intern(key, hash) : -1;
    const IsEquatable *recorded =
        m_keyTable ? m_dependencies.find(*m_keyTable, id) : m_dependencies.find(key, hash);
    // A key already recorded with a value, or as absent, is left as it is and not counted.
    if (recorded && (recorded->value() || recorded->isAbsent()))
        return;
    ++m_dependencyRecordings;
    if (m_dependencies.isEmpty())
        m_dependencies.reserve(kFirstDependencies);
    const IsEquatable *current = m_data.find(key, hash);
    // Records the current value, or the absent marker when the key is not in the data.
    const IsEquatable &value = current ? *current : absent;
    if (!m_keyTable)
        m_dependencies.insert(key, value);
    else if (recorded)
        m_dependencies.insert(*m_keyTable, id, value);
    else
        m_dependencies.insertNew(*m_keyTable, id, value);
}

bool Context::hasDependencyOn(const QString &name) const
{
    mergePendingDependencies();
    return m_dependencies.contains(canonicalForm(name));
}

IsEquatable Context::dependencyFor(const QString &name) const
{
    mergePendingDependencies();
    return m_dependencies.value(canonicalForm(name));
}

bool Context::hasUpdatesFor(const Dictionary &dependencies) const
{
    // Dependencies missing from the current data do not count. Example: for {a:1}, data {a:2}
    // gives true, while data without `a` gives false.
    for (auto it = dependencies.cbegin(); it != dependencies.cend(); ++it) {
        auto current = m_data.constFind(canonicalForm(it.key()));
        if (current == m_data.cend())
            continue;
        if (!it.value().isEqual(current.value()))
            return true;
    }
    return false;
}

std::optional<FormattedValue> Context::grandTotalFormatted() const
{
    // Returns nullopt when the key is missing or holds something other than a formatted value.
    const IsEquatable value = m_data.value(grandTotalFormattedKey);
    if (const FormattedValue *formatted = value.formattedValue())
        return *formatted;
    return std::nullopt;
}

void Context::setGrandTotalFormatted(const std::optional<FormattedValue> &value)
{
    // nullopt becomes None, which removes the key.
    setValue(grandTotalFormattedKey, value ? IsEquatable(*value) : IsEquatable());
}

std::optional<QTimeZone> Context::currentTimeZone() const
{
    const IsEquatable value = m_data.value(currentTimeZoneKey);
    if (const QTimeZone *zone = value.timeZone())
        return *zone;
    return std::nullopt;
}

std::optional<qint64> Context::precision() const
{
    const IsEquatable value = m_data.value(precisionKey);
    if (const qint64 *precision = value.integer())
        return *precision;
    return std::nullopt;
}

void Context::setPrecision(std::optional<qint64> precision)
{
    setValue(precisionKey, precision ? IsEquatable(*precision) : IsEquatable());
}

std::optional<QString> Context::geoName(const QString &place) const
{
    // value() canonicalises the prefixed name.
    const IsEquatable identifier = value(geoNamePrefix + place);
    if (const QString *text = identifier.string())
        return *text;
    return std::nullopt;
}

QHash<QString, Value> Context::variables() const
{
    QHash<QString, Value> variables;
    for (auto it = m_data.cbegin(); it != m_data.cend(); ++it) {
        // The prefix is stripped from the returned names, and entries that are not a Value are
        // skipped.
        if (!it.key().startsWith(varPrefix))
            continue;
        if (const Value *value = it.value().value())
            variables.insert(it.key().mid(varPrefix.size()), *value);
    }
    return variables;
}

bool Context::isHiddenVariable(const QString &name) const
{
    const IsEquatable value = m_data.value(canonicalForm(hiddenVarPrefix + name));
    const bool *hidden = value.boolean();
    // Only a stored boolean true counts as hidden.
    return hidden && *hidden;
}

std::optional<Value> Context::getVariable(const QString &name) const
{
    const IsEquatable value = m_data.value(canonicalForm(varPrefix + name));
    if (const Value *v = value.value())
        return *v;
    return std::nullopt;
}

void Context::setVariable(const std::optional<Value> &value, const QString &name)
{
    set(value ? IsEquatable(*value) : IsEquatable(), varPrefix + name, true);
}

bool Context::isEqual(const Context &other) const
{
    // dependencies() merges each side's pending dependencies before comparing.
    return equalDictionaries(m_data, other.m_data) && equalDictionaries(m_updates, other.m_updates) &&
           equalDictionaries(dependencies(), other.dependencies());
}

void Context::notify()
{
    // An expired delegate is skipped silently.
    if (std::shared_ptr<ContextDelegate> delegate = m_delegate.lock())
        delegate->contextUpdated(*this);
}

} // namespace zalt
