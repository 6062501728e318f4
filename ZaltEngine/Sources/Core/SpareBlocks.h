#pragma once

#include <cstddef>
#include <new>

namespace zalt {

// Blocks of one size, given back by a thread and kept there for the next it makes. The small
// blocks of every line's pieces and values are made and given back a line at a time, which is
// more of one size than the general allocator keeps at hand per thread: beyond that it takes
// them back and hands them out again at several times the cost.
//
// Each kind (`Kind`, a tag) keeps its own blocks; take() must be asked for the size of its kind
// (or less), and give() given only blocks at least that large. A block given back on another
// thread than the one that made it is kept there. The blocks a thread keeps are freed when it
// ends; those given back after that are freed at once.
template <typename Kind> class SpareBlocks {
public:
    // Room for a block of `size` bytes.
    static void *take(std::size_t size)
    {
        Kept &kept = t_kept;
        if (void *block = kept.first) {
            kept.first = *static_cast<void **>(block);
            --kept.count;
            return block;
        }
        return ::operator new(size);
    }

    // Keeps or frees a block from take(), whose content is destroyed.
    static void give(void *block)
    {
        Kept &kept = t_kept;
        if (kept.count >= kMostKept || kept.closed) {
            ::operator delete(block);
            return;
        }
        if (!kept.owned) [[unlikely]]
            own();
        *static_cast<void **>(block) = kept.first;
        kept.first = block;
        ++kept.count;
    }

private:
    // A few hundred: a long line's pieces, while the thread keeps a few kilobytes at most.
    static constexpr int kMostKept = 256;
    struct Kept {
        void *first = nullptr; // each block kept holds the next in its first bytes
        int count = 0;
        bool owned = false;  // whether they are freed when the thread ends
        bool closed = false; // whether they have been
    };
    struct Owner {
        ~Owner()
        {
            Kept &kept = t_kept;
            while (void *block = kept.first) {
                kept.first = *static_cast<void **>(block);
                ::operator delete(block);
            }
            kept.count = 0;
            kept.closed = true;
        }
    };
    [[gnu::noinline]] static void own()
    {
        thread_local Owner owner;
        (void)owner;
        t_kept.owned = true;
    }

    // In the initial set of thread-locals: read without a call (the engine's library is linked
    // by its users, never opened later).
    [[gnu::tls_model("initial-exec")]] static thread_local Kept t_kept;
};

template <typename Kind>
[[gnu::tls_model("initial-exec")]] thread_local typename SpareBlocks<Kind>::Kept SpareBlocks<Kind>::t_kept;

} // namespace zalt
