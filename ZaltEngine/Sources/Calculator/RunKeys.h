#pragma once

#include "ZaltEngine/Context.h"

namespace zalt {

// The run's own keys ("prev_result", "prev_results", "grand_total") as they stand after the
// lines so far, looked up where they were last rather than by their texts. A line taken from the kept run
// reads none of them, so a write that only replaces the value of an entry waits until a line reads the
// context or the run ends (the last value is all anyone sees); a write that adds or removes an entry, which
// moves keys about, is made at once, and so is every write to a context with a delegate to tell.
class RunKeys {
public:
    enum Key { PrevResult, PrevResults, GrandTotal, KeyCount };

    explicit RunKeys(Context &context) : m_context(context), m_deferrable(context.delegate().expired())
    {
        read();
    }
    RunKeys(const RunKeys &) = delete;
    RunKeys &operator=(const RunKeys &) = delete;

    const IsEquatable &value(Key key) const
    {
        return key == GrandTotal && m_totalKept ? *m_totalKept : m_values[key];
    }
    void set(Key key, IsEquatable value)
    {
        if (key == GrandTotal)
            m_totalKept = nullptr;
        m_values[key] = std::move(value);
        if (m_deferrable && m_present[key] && !m_values[key].isNone()) {
            m_pending[key] = true;
            return;
        }
        m_pending[key] = false;
        m_context.setValue(name(key), m_values[key], m_positions[key]);
        m_present[key] = !m_values[key].isNone();
    }
    // The grand total is `total`, which lives for the rest of the run where the kept document
    // keeps it: taken up without copying its value (that would touch it) while the write waits.
    void setGrandTotalKept(const IsEquatable &total)
    {
        if (!(m_deferrable && m_present[GrandTotal] && !total.isNone())) {
            set(GrandTotal, total);
            return;
        }
        m_totalKept = &total;
        m_pending[GrandTotal] = true;
    }
    // Whether writes that only replace the value of an entry may wait at all: the context has
    // no delegate to tell.
    bool deferrable() const { return m_deferrable; }
    // Whether a write of `key` would wait: it only replaces the value of an entry.
    bool defers(Key key) const { return m_deferrable && m_present[key] && !value(key).isNone(); }
    // The grand total recorded for the line finished, when that is the one just taken up.
    void grandTotalMoved(const IsEquatable &recorded)
    {
        if (m_totalKept)
            m_totalKept = &recorded;
    }
    // Before anything reads or writes the context.
    void write()
    {
        for (int key = 0; key < KeyCount; ++key) {
            if (m_pending[key]) {
                m_pending[key] = false;
                m_context.setValue(name(Key(key)), value(Key(key)), m_positions[key]);
            }
        }
    }
    // After something else wrote into the context.
    void read()
    {
        m_totalKept = nullptr;
        const Dictionary &data = m_context.data();
        const Dictionary &updates = m_context.updates();
        for (int key = 0; key < KeyCount; ++key) {
            Context::KeyPositions &positions = m_positions[key];
            positions.data = data.positionOf(name(Key(key)), positions.data);
            const bool found = positions.data >= 0;
            m_values[key] = found ? data.iteratorAt(positions.data).value() : IsEquatable();
            if (found)
                positions.updates = updates.positionOf(name(Key(key)), positions.updates);
            m_present[key] = found && positions.updates >= 0;
            m_pending[key] = false;
        }
    }

private:
    static const QString &name(Key key)
    {
        switch (key) {
        case PrevResult:
            return Context::prevResultKey;
        case PrevResults:
            return Context::prevResultsKey;
        default:
            return Context::grandTotalKey;
        }
    }

    Context &m_context;
    const bool m_deferrable;
    IsEquatable m_values[KeyCount];
    const IsEquatable *m_totalKept = nullptr;
    // Where the keys were last found: on most lines they have not moved.
    Context::KeyPositions m_positions[KeyCount];
    bool m_present[KeyCount] = {};
    bool m_pending[KeyCount] = {};
};

} // namespace zalt
