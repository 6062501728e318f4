#pragma once

#include <utility>

namespace zalt {

// An immutable box around a value, so that a cache entry can be handed out by shared pointer
// and its value copied outside the cache's lock.
template <typename T> class ClassWrapper {
public:
    explicit ClassWrapper(T value) : m_value(std::move(value)) {}
    const T &value() const { return m_value; }

private:
    const T m_value;
};

} // namespace zalt
