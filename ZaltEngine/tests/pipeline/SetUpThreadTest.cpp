// The set-up's helper threads start off the starting thread's processor, then may run anywhere.
#include "SetUpThread.h"

#include <gtest/gtest.h>

#include <sched.h>

namespace {

using namespace zalt;

TEST(SetUpThreadTest, AHelperRunsWithTheProcessorsTheProcessMayUse)
{
    cpu_set_t process;
    ASSERT_EQ(sched_getaffinity(0, sizeof process, &process), 0);
    // Kept off this thread's processor to start with, the helper must not stay so: it would
    // never run where the set-up ran.
    for (int helper = 0; helper < 4; ++helper) {
        cpu_set_t seen;
        CPU_ZERO(&seen);
        int read = -1;
        std::thread thread = startThreadElsewhere([&] { read = sched_getaffinity(0, sizeof seen, &seen); });
        thread.join();
        ASSERT_EQ(read, 0);
        EXPECT_TRUE(CPU_EQUAL(&seen, &process)) << "helper " << helper;
    }
}

} // namespace
