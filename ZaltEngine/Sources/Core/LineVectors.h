#pragma once

#include <cstddef>

namespace zalt {

// Room in `vector`, which holds something for every line of a document, for `count` elements: a
// sixteenth more than that when it has to grow, rather than twice as much, so that a line added to
// a document of millions of lines does not leave room for a million more.
template <typename Vector> void reserveForLines(Vector &vector, std::size_t count)
{
    if (count > vector.capacity())
        vector.reserve(count + count / 16);
}

} // namespace zalt
