// The heap grows into memory marked for large pages.
#include "Platform/LargeHeapPages.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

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

} // namespace
