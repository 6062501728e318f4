// The heap grows into memory marked for large pages.
#include "Platform/LargeHeapPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>
#include <vector>

namespace {

// The VmFlags of the mapping holding `address`, from /proc/self/smaps; empty when none holds it.
std::string mappingFlags(const void *address)
{
    const auto target = reinterpret_cast<std::uintptr_t>(address);
    std::ifstream smaps("/proc/self/smaps");
    std::string line;
    bool inside = false;
    while (std::getline(smaps, line)) {
        std::uintptr_t from = 0;
        std::uintptr_t to = 0;
        if (std::sscanf(line.c_str(), "%lx-%lx ", &from, &to) == 2 && line.find(':') > line.find(' '))
            inside = from <= target && target < to;
        else if (inside && line.rfind("VmFlags:", 0) == 0)
            return line;
    }
    return {};
}

// Whether every page of the large pages lying wholly inside [block, block + size) is in memory:
// the heap writes a header at each end of a block, which faults in the pages there. Asking
// touches none of them.
bool innerLargePagesPresent(const void *block, std::size_t size)
{
    constexpr std::uintptr_t kLargePage = std::uintptr_t{2} << 20;
    const auto start = reinterpret_cast<std::uintptr_t>(block);
    const std::uintptr_t from = (start + kLargePage) & ~(kLargePage - 1);
    const std::uintptr_t to = (start + size) & ~(kLargePage - 1);
    if (to <= from)
        return false;
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> present((to - from) / page);
    if (mincore(reinterpret_cast<void *>(from), to - from, present.data()) != 0)
        return false;
    for (const unsigned char each : present) {
        if (!(each & 1))
            return false;
    }
    return true;
}

bool largePagesOffered()
{
    std::ifstream setting("/sys/kernel/mm/transparent_hugepage/enabled");
    std::stringstream text;
    text << setting.rdbuf();
    return setting && text.str().find("[never]") == std::string::npos;
}

// In a child process: the settings last for the process.
TEST(LargeHeapPagesTest, BlocksAllocatedAfterwardsLieInLargePageMemory)
{
    if (!largePagesOffered())
        GTEST_SKIP() << "transparent huge pages are off";
    EXPECT_EXIT(
        {
            platform::useLargeHeapPages();
            bool all = true;
            // Blocks too large for the free lists of a busy test process; either would be mapped on
            // its own by default, and the second reaches past the first large page.
            for (const std::size_t size : {std::size_t{1} << 20, std::size_t{3} << 20}) {
                void *block = std::malloc(size);
                all = all && mappingFlags(block).find(" hg") != std::string::npos;
            }
            std::exit(all ? 0 : 1);
        },
        testing::ExitedWithCode(0), "");
}

// Blocks past the ordinary stretch find their pages present before anything writes to them, also
// where they reach past the first large page; those the preparation did not reach are faulted in
// as ever, until pages further on are prepared in turn. So also where the system gives the heap
// small pages instead of large ones.
TEST(LargeHeapPagesTest, PreparedPagesArePresentBeforeTheBlocksOnThemAreWritten)
{
    if (!largePagesOffered())
        GTEST_SKIP() << "transparent huge pages are off";
    for (const bool largePagesRefused : {false, true}) {
        SCOPED_TRACE(largePagesRefused ? "small pages only" : "large pages");
        EXPECT_EXIT(
            {
                if (largePagesRefused && prctl(PR_SET_THP_DISABLE, 1, 0, 0, 0) != 0)
                    std::exit(3);
                platform::useLargeHeapPages(std::size_t{64} << 20, std::size_t{256} << 10);
                if (!platform::prepareLargeHeapPages(std::size_t{8} << 20))
                    std::exit(2);
                // Over the ordinary stretch the first blocks come from, then well inside the
                // prepared pages, then past them.
                constexpr std::size_t kBlock = std::size_t{6} << 20;
                void *first = std::malloc(std::size_t{1} << 20);
                void *prepared = std::malloc(kBlock);
                void *beyond = std::malloc(kBlock);
                bool ok = first && prepared && beyond && innerLargePagesPresent(prepared, kBlock) &&
                          !innerLargePagesPresent(beyond, kBlock);
                // The pages after those, prepared later.
                ok = ok && platform::prepareLargeHeapPages(kBlock, std::size_t{8} << 20) &&
                     innerLargePagesPresent(beyond, kBlock);
                std::exit(ok ? 0 : 1);
            },
            testing::ExitedWithCode(0), "");
    }
}

// Without the large-page heap there is nothing to prepare, and nothing is touched.
TEST(LargeHeapPagesTest, NothingIsPreparedWithoutTheLargePageHeap)
{
    EXPECT_EXIT(std::exit(platform::prepareLargeHeapPages(std::size_t{4} << 20) ? 1 : 0),
                testing::ExitedWithCode(0), "");
}

} // namespace
