#pragma once

// Readable GoogleTest output for the engine's text types (and, through Printers.h, Qt's strings).
#include "ZaltEngine/TextRange.h"
#include "support/Printers.h"

#include <ostream>

namespace zalt {
inline void PrintTo(const TextRange &range, std::ostream *os)
{
    *os << "{" << range.location << ", " << range.length << "}";
}
inline void PrintTo(const CharacterRange &range, std::ostream *os)
{
    *os << "[" << range.lower << ", " << range.upper << ")";
}
} // namespace zalt
