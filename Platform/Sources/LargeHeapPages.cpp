#include "Platform/LargeHeapPages.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstdlib>

#if defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace platform {

namespace {

// Held for the life of the process (see useLargeHeapPages).
void *volatile g_belowFirstLargePage = nullptr;

// The heap's large pages: [g_firstLargePage, g_largePagesEnd), set once by useLargeHeapPages().
std::atomic<std::uintptr_t> g_firstLargePage{0};
std::atomic<std::uintptr_t> g_largePagesEnd{0};

} // namespace

void useLargeHeapPages(std::size_t reserve, std::size_t ordinaryStretch)
{
#if defined(__GLIBC__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto alignUp = [](std::uintptr_t address) {
        return (address + kLargePage - 1) & ~(kLargePage - 1);
    };
    const auto alignDown = [](std::uintptr_t address) { return address & ~(kLargePage - 1); };

    // Grow by the whole reserve at once and never give it back, and serve blocks up to glibc's
    // limit from the heap too: a block mapped on its own is faulted in 4 KiB at a time again.
    mallopt(M_TOP_PAD, static_cast<int>(reserve));
    mallopt(M_TRIM_THRESHOLD, static_cast<int>(reserve));
    mallopt(M_MMAP_THRESHOLD, 32 << 20);

    // A block larger than any free one comes from the top of the heap, which grows by the
    // reserve for it, and goes back to the top when freed: its address shows where the blocks to
    // come start. Allocating it wrote a header at its end, so large pages start above that.
    constexpr std::size_t kProbe = std::size_t{1} << 20;
    void *probe = std::malloc(kProbe);
    if (!probe)
        return;
    const auto next = reinterpret_cast<std::uintptr_t>(probe);
    std::free(probe);
    const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
    constexpr std::uintptr_t kHeader = 2 * sizeof(std::size_t);
    const std::uintptr_t first = alignUp(next + kProbe + kHeader);
    if (alignDown(end) <= first ||
        madvise(reinterpret_cast<void *>(first), alignDown(end) - first, MADV_HUGEPAGE) != 0)
        return;
    // One block held for good, never touched, fills what lies below the first large page, so
    // that the blocks to come start on its boundary instead of in small pages; but for the
    // stretch asked for, as far as the gap (at least the probe's size) has room.
    const std::uintptr_t gap = first - next - kHeader;
    g_belowFirstLargePage =
        std::malloc(gap - std::min<std::uintptr_t>(ordinaryStretch & ~(kHeader - 1), gap / 2));
    g_largePagesEnd.store(alignDown(end), std::memory_order_relaxed);
    g_firstLargePage.store(first, std::memory_order_release);
#else
    static_cast<void>(reserve);
    static_cast<void>(ordinaryStretch);
#endif
}

namespace {

#if defined(__GLIBC__) && defined(__x86_64__)
// Faults in the page holding `address` as a write would, writing nothing: an atomic OR of zero
// into a byte of it leaves whatever the heap or its blocks keep there, also while another thread
// writes it. In a large page, the fault clears and maps the whole of it.
void faultInForWriting(std::uintptr_t address)
{
    asm volatile("lock orb $0, %0" : "+m"(*reinterpret_cast<char *>(address)) : : "memory");
}
#endif

} // namespace

bool prepareLargeHeapPages(std::size_t bytes, std::size_t from)
{
#if defined(__GLIBC__) && (defined(__x86_64__) || defined(MADV_POPULATE_WRITE))
    const std::uintptr_t first = g_firstLargePage.load(std::memory_order_acquire);
    const std::uintptr_t end = g_largePagesEnd.load(std::memory_order_relaxed);
    if (first == 0 || from >= end - first)
        return false;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t start = (first + from) & ~(page - 1);
    const std::uintptr_t stop = std::min<std::uintptr_t>(first + from + bytes, end);
#if defined(__x86_64__)
    // One write fault for each large page. Asking the system to make the range present
    // (MADV_POPULATE_WRITE) would hold the process's address-space lock while it clears the
    // pages, the better part of a millisecond for each: every thread mapping, unmapping or
    // protecting memory meanwhile (starting a thread, a heap arena, a file) would wait for it.
    // A fault holds the heap's mapping only.
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    constexpr std::uintptr_t kSmallPage = 4096;
    for (std::uintptr_t at = start; at < stop; at = (at & ~(kLargePage - 1)) + kLargePage) {
        faultInForWriting(at);
        // Where the system gave small pages instead (no large one to spare), each of the rest is
        // faulted in on its own.
        const std::uintptr_t to = std::min((at & ~(kLargePage - 1)) + kLargePage, stop);
        unsigned char present[kLargePage / kSmallPage];
        if (mincore(reinterpret_cast<void *>(at), to - at, present) != 0)
            return false;
        for (std::uintptr_t each = at; each < to; each += kSmallPage) {
            if (!(present[(each - at) / kSmallPage] & 1))
                faultInForWriting(each);
        }
    }
    return true;
#else
    // Faults each page in as a write would, without writing: a system without the request
    // refuses it, and the heap's pages fault in as they are filled.
    return madvise(reinterpret_cast<void *>(start), stop - start, MADV_POPULATE_WRITE) == 0;
#endif
#else
    static_cast<void>(bytes);
    static_cast<void>(from);
    return false;
#endif
}

} // namespace platform
