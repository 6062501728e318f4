// The lines the window shows, as the engine's runs read them.
#pragma once

#include "ZaltEngine/LineAlignment.h"

#include <QtGlobal>

#include <algorithm>
#include <atomic>

namespace zalt {

// The lines the window shows, which a run hands over as soon as it has passed them: set on the main
// thread whenever they change, read by the run between its lines.
class ShownLines {
public:
    void set(LineSpan lines)
    {
        const auto clamp = [](qsizetype line) { return quint64(std::clamp<qsizetype>(line, 0, kMax)); };
        m_lines.store(clamp(lines.first) << 32 | clamp(lines.end), std::memory_order_relaxed);
    }
    LineSpan get() const
    {
        const quint64 lines = m_lines.load(std::memory_order_relaxed);
        return {qsizetype(lines >> 32), qsizetype(lines & kMax)};
    }

private:
    static constexpr qsizetype kMax = 0xffffffff;
    std::atomic<quint64> m_lines{0};
};

} // namespace zalt
