#include "Platform/LargeHeapPages.h"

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

} // namespace

void useLargeHeapPages(std::size_t reserve)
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
    // that the blocks to come start on its boundary instead of in small pages.
    g_belowFirstLargePage = std::malloc(first - next - kHeader);
#else
    static_cast<void>(reserve);
#endif
}

} // namespace platform
