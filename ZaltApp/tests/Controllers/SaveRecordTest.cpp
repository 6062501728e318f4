// What the last resort at quitting keeps, given the saves recorded before it: only text that no
// save completed, and once it has taken over, no save begins.
#include "SaveRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <optional>

using zaltapp::SaveRecord;
using namespace std::chrono_literals;

namespace {

TEST(SaveRecordTest, KeepsOnlyWhatNoSaveCompleted)
{
    const struct {
        const char *saves;
        std::function<void(SaveRecord &)> record;
        QString latest;
        std::optional<QString> kept;
    } rows[] = {
        {"none", [](SaveRecord &) {}, "a", "a"},
        {"none, and nothing typed", [](SaveRecord &) {}, "", std::nullopt},
        {"this text",
         [](SaveRecord &r) {
             r.begin("a");
             r.finish(true);
         },
         "a", std::nullopt},
        {"an older text",
         [](SaveRecord &r) {
             r.begin("a");
             r.finish(true);
         },
         "a b", "a b"},
        {"this text, failed",
         [](SaveRecord &r) {
             r.begin("a");
             r.finish(false);
         },
         "a", "a"},
        // A text never calculated is the one the last save was given.
        {"a text never calculated",
         [](SaveRecord &r) {
             r.begin("a");
             r.finish(true);
         },
         "", std::nullopt},
        {"a text never calculated, failed",
         [](SaveRecord &r) {
             r.begin("a");
             r.finish(false);
         },
         "", "a"},
        // Still being written when patience runs out: it may never get there.
        {"this text, still being written", [](SaveRecord &r) { r.begin("a"); }, "a", "a"},
        {"another text, still being written", [](SaveRecord &r) { r.begin("a"); }, "a b", "a b"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.saves);
        SaveRecord record;
        row.record(record);
        EXPECT_EQ(record.takeOver(row.latest, 20ms), row.kept);
        EXPECT_FALSE(record.begin(QStringLiteral("later"))) << "no save begins after the last resort";
    }
}

// The last resort comes while the save of the very text it would keep is being written: that save
// decides.
TEST(SaveRecordTest, ASaveUnderWayIsWaitedFor)
{
    for (const bool saved : {true, false}) {
        SCOPED_TRACE(saved ? "written" : "failed");
        SaveRecord record;
        ASSERT_TRUE(record.begin(QStringLiteral("1 + 2")));
        std::future<std::optional<QString>> kept =
            std::async(std::launch::async, [&] { return record.takeOver(QStringLiteral("1 + 2"), 60s); });
        record.finish(saved);
        EXPECT_EQ(kept.get(), saved ? std::nullopt : std::optional<QString>("1 + 2"));
    }
}

} // namespace
