#pragma once

#include <memory>
#include <mutex>

namespace zalt {

// A shared_ptr that one thread replaces while others read it: every read and write is atomic.
// A short lock rather than std::atomic<std::shared_ptr>, whose library implementation here
// releases its internal lock without ordering after a read. The replaced object is released
// outside the lock.
template <typename T> class SharedReference {
public:
    std::shared_ptr<T> load() const
    {
        std::lock_guard lock(m_mutex);
        return m_pointer;
    }
    void store(std::shared_ptr<T> pointer) { exchange(std::move(pointer)); }
    // Stores `pointer` and returns what was there.
    std::shared_ptr<T> exchange(std::shared_ptr<T> pointer)
    {
        std::lock_guard lock(m_mutex);
        m_pointer.swap(pointer);
        return pointer;
    }

private:
    mutable std::mutex m_mutex;
    std::shared_ptr<T> m_pointer;
};

} // namespace zalt
