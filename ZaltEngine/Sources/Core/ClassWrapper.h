#pragma once

#include <utility>

namespace zalt {

// An immutable box around a value: what a cache's store holds for each entry.
template <typename T> class ClassWrapper {
public:
    explicit ClassWrapper(T value) : m_value(std::move(value)) {}
    const T &value() const { return m_value; }

private:
    const T m_value;
};

} // namespace zalt
