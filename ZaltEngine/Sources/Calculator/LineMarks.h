#pragma once

// The marks of one line of a kept run: the keys it read, and what the line is.

#include <QtGlobal>

namespace zalt {

// A line's marks, one word per line, so that a stretch of lines is checked by joining their marks
// and asking once (KeptDocument::takeStretch()). Keys read share bits (ChangedKeys::bit()); each
// mark of what the line is has a bit of its own. Only this type knows where each bit sits.
class LineMarks {
public:
    // How many bits the keys read share.
    static constexpr int keyBitCount = 58;

    // The keys of `keyBits`, bits of ChangedKeys::bit().
    static constexpr LineMarks ofKeys(quint64 keyBits) { return LineMarks(keyBits & kKeys); }
    // What the line is, a mark each:
    // its value goes into the grand total;
    static constexpr LineMarks addsToTotal() { return LineMarks(kAddsToTotal); }
    // adding its value to the grand total recorded a dependency;
    static constexpr LineMarks readsForTotal() { return LineMarks(kReadsForTotal); }
    // it adds, and adding read something or left no total: the total after it is not the kept one;
    static constexpr LineMarks totalNotKept() { return LineMarks(kTotalNotKept); }
    // it wrote one of the run's own keys ("prev_result", "prev_results", "grand_total");
    static constexpr LineMarks writesRunKeys() { return LineMarks(kWritesRunKeys); }
    // it wrote a key;
    static constexpr LineMarks updates() { return LineMarks(kUpdates); }
    // it logged.
    static constexpr LineMarks logged() { return LineMarks(kLogged); }

    constexpr LineMarks() = default;

    // Whether one of `marks` is among these.
    constexpr bool hasAnyOf(LineMarks marks) const { return (m_word & marks.m_word) != 0; }
    // Whether one of the keys of `keyBits` (ChangedKeys::bit()) is among the keys read.
    constexpr bool readsAnyOf(quint64 keyBits) const { return (m_word & keyBits & kKeys) != 0; }

    constexpr LineMarks operator|(LineMarks other) const { return LineMarks(m_word | other.m_word); }
    constexpr LineMarks &operator|=(LineMarks other)
    {
        m_word |= other.m_word;
        return *this;
    }
    constexpr void remove(LineMarks marks) { m_word &= ~marks.m_word; }
    // The line's part in the grand total, in place of what it was (readsForTotal(),
    // totalNotKept()).
    constexpr void setTotal(bool readsForTotal, bool totalNotKept)
    {
        m_word &= ~(kReadsForTotal | kTotalNotKept);
        m_word |= (readsForTotal ? kReadsForTotal : 0) | (totalNotKept ? kTotalNotKept : 0);
    }

private:
    static constexpr quint64 kKeys = (quint64(1) << keyBitCount) - 1;
    static constexpr quint64 kReadsForTotal = quint64(1) << 58;
    static constexpr quint64 kTotalNotKept = quint64(1) << 59;
    static constexpr quint64 kAddsToTotal = quint64(1) << 60;
    static constexpr quint64 kWritesRunKeys = quint64(1) << 61;
    static constexpr quint64 kUpdates = quint64(1) << 62;
    static constexpr quint64 kLogged = quint64(1) << 63;

    explicit constexpr LineMarks(quint64 word) : m_word(word) {}

    quint64 m_word = 0;
};

} // namespace zalt
