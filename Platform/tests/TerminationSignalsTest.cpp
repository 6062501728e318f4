// A termination signal becomes a report on the event loop, and the program ends by its deadline even
// when its main thread never gets to it.
#include "Platform/TerminationSignals.h"

#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <future>
#include <thread>
#include <unistd.h>

using platform::TerminationSignals;
using namespace std::chrono_literals;

namespace {

QCoreApplication *application()
{
    if (QCoreApplication *app = QCoreApplication::instance())
        return app;
    static int argc = 1;
    static char name[] = "PlatformTests";
    static char *argv[] = {name, nullptr};
    return new QCoreApplication(argc, argv);
}

// A main thread that never returns to its event loop.
[[noreturn]] void hang()
{
    for (;;)
        std::this_thread::sleep_for(1h);
}

TEST(TerminationSignalsTest, OneInstanceHasTheSignals)
{
    application();
    TerminationSignals handler;
    ASSERT_TRUE(handler.isInstalled());
    // A second one does not take the signals away from the first.
    EXPECT_FALSE(TerminationSignals().isInstalled());
}

class TerminationDeadlineTest : public ::testing::Test {
protected:
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

TEST_F(TerminationDeadlineTest, ASignalBecomesAReportOnTheEventLoopAndTheProgramEnds)
{
    EXPECT_EXIT(
        {
            application();
            TerminationSignals handler;
            handler.setSignalDeadline(300ms);
            QSignalSpy spy(&handler, &TerminationSignals::terminationRequested);
            handler.markSaved();
            ::raise(SIGTERM);
            if (spy.count() > 0 || spy.wait(5000))
                std::fprintf(stderr, "reported %d\n", spy.first().first().toInt());
            // Ending normally is up to the program; the deadline ends it all the same.
            hang();
        },
        ::testing::ExitedWithCode(0), "reported 15");
}

TEST_F(TerminationDeadlineTest, AStuckProgramRunsTheLastResortAndEnds)
{
    EXPECT_EXIT(
        {
            application();
            TerminationSignals handler;
            handler.setSignalDeadline(100ms);
            handler.setLastResort([] { std::fputs("last resort ran\n", stderr); });
            ::raise(SIGTERM);
            hang();
        },
        ::testing::ExitedWithCode(0), "last resort ran");
}

// What the last resort reads may go once it is cleared: clearing it waits for one that runs.
TEST_F(TerminationDeadlineTest, ClearingTheLastResortWaitsUntilItHasRun)
{
    EXPECT_EXIT(
        {
            application();
            TerminationSignals handler;
            handler.setSignalDeadline(50ms);
            std::promise<void> started;
            handler.setLastResort([&] {
                started.set_value();
                // Long enough for the main thread to go on, were it not held.
                std::this_thread::sleep_for(300ms);
                std::fputs("last resort ran\n", stderr);
            });
            ::raise(SIGTERM);
            started.get_future().wait();
            handler.setLastResort(nullptr);
            std::fputs("cleared while it ran\n", stderr);
            hang();
        },
        ::testing::ExitedWithCode(0), "^last resort ran\n$");
}

TEST_F(TerminationDeadlineTest, AProgramThatSavedEndsWithoutTheLastResort)
{
    EXPECT_EXIT(
        {
            application();
            TerminationSignals handler;
            handler.setSignalDeadline(100ms);
            handler.setLastResort([] { std::fputs("last resort ran\n", stderr); });
            handler.markSaved();
            ::raise(SIGINT);
            hang();
        },
        ::testing::ExitedWithCode(0), "^$");
}

TEST_F(TerminationDeadlineTest, ATeardownThatHangsAfterAQuitIsCutShort)
{
    EXPECT_EXIT(
        {
            application();
            TerminationSignals handler;
            handler.markSaved();
            handler.exitWithin(100ms);
            hang();
        },
        ::testing::ExitedWithCode(0), "^$");
    // Also once the handler itself is gone: the rest of the teardown is bounded too.
    EXPECT_EXIT(
        {
            application();
            {
                TerminationSignals handler;
                handler.markSaved();
                handler.exitWithin(100ms);
            }
            hang();
        },
        ::testing::ExitedWithCode(0), "^$");
}

} // namespace
