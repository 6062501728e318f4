// The tests' log capture: a capture that missed lines would let a test that expects none pass, so
// it is checked on its own: its categories only, every level, nesting, and lines from other threads.
#include "support/LogCapture.h"

#include <QLoggingCategory>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

Q_LOGGING_CATEGORY(lcFirst, "zalt.test.first")
Q_LOGGING_CATEGORY(lcSecond, "zalt.test.second")
Q_LOGGING_CATEGORY(lcOther, "zalt.test.other")

using zalttest::LogCapture;

TEST(LogCapture, CollectsEveryLevelOfItsCategoriesWhateverTheRulesSay)
{
    QLoggingCategory::setFilterRules(QStringLiteral("zalt.test.*=false"));
    {
        LogCapture log({"zalt.test.first", "zalt.test.second"});
        qCDebug(lcFirst, "debug");
        qCInfo(lcSecond, "info");
        qCWarning(lcFirst, "warning");
        qCCritical(lcSecond, "critical");
        qCWarning(lcOther, "elsewhere");
        EXPECT_EQ(log.lines(), QStringList({"debug", "info", "warning", "critical"}));
        EXPECT_TRUE(log.contains(QStringLiteral("arn")));
        EXPECT_EQ(log.linesStartingWith(QStringLiteral("c")), QStringList{"critical"});
    }
    // The rules hold again once no capture lives.
    EXPECT_FALSE(lcFirst().isDebugEnabled());
    QLoggingCategory::setFilterRules(QString());
    EXPECT_TRUE(lcFirst().isDebugEnabled());
}

TEST(LogCapture, NestedCapturesEachCollectWhatIsWrittenWhileTheyLive)
{
    LogCapture outer("zalt.test.first");
    qCInfo(lcFirst, "1");
    {
        LogCapture inner({"zalt.test.first", "zalt.test.second"});
        qCInfo(lcFirst, "2");
        qCInfo(lcSecond, "3");
        EXPECT_EQ(inner.lines(), QStringList({"2", "3"}));
    }
    qCInfo(lcFirst, "4");
    qCInfo(lcSecond, "5");
    EXPECT_EQ(outer.lines(), QStringList({"1", "2", "4"}));
}

TEST(LogCapture, CollectsLinesOfOtherThreadsAndTellsOfEach)
{
    std::atomic<int> told{0};
    LogCapture log("zalt.test.first", [&] { ++told; });
    std::thread writers[4];
    for (std::thread &writer : writers) {
        writer = std::thread([] {
            for (int i = 0; i < 100; ++i)
                qCInfo(lcFirst, "line %d", i);
        });
    }
    for (std::thread &writer : writers)
        writer.join();
    EXPECT_EQ(log.count(QStringLiteral("line ")), 400);
    EXPECT_EQ(told.load(), 400);
}

} // namespace
