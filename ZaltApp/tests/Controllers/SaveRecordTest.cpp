// What the last resort at quitting keeps, given the saves recorded before it: only text that no
// save completed, and once it has taken over, no save begins.
#include "SaveRecord.h"

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <optional>

using zaltapp::SaveRecord;
using namespace std::chrono_literals;

namespace {

TEST(SaveRecordTest, KeepsOnlyWhatNoSaveCompleted)
{
    // The last save, always of "a": none, written, failed, or still being written when the last
    // resort's patience runs out (it may never get there); or "a" opened from disk after a save of
    // another text failed.
    enum class Last { none, saved, failed, writing, opened };
    const struct {
        const char *saves;
        Last last;
        QString latest;
        std::optional<QString> kept;
    } rows[] = {
        {"none", Last::none, "a", "a"},
        {"none, and nothing typed", Last::none, "", std::nullopt},
        {"this text", Last::saved, "a", std::nullopt},
        {"an older text", Last::saved, "a b", "a b"},
        {"this text, failed", Last::failed, "a", "a"},
        // A text never calculated is the one the last save was given.
        {"a text never calculated", Last::saved, "", std::nullopt},
        {"a text never calculated, failed", Last::failed, "", "a"},
        {"this text, still being written", Last::writing, "a", "a"},
        {"another text, still being written", Last::writing, "a b", "a b"},
        {"this text, opened", Last::opened, "a", std::nullopt},
        {"this text, opened and typed into", Last::opened, "a b", "a b"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.saves);
        SaveRecord record;
        if (row.last == Last::opened) {
            ASSERT_TRUE(record.begin(QStringLiteral("b")));
            record.finish(false);
            record.opened(QStringLiteral("a"));
        } else if (row.last != Last::none) {
            ASSERT_TRUE(record.begin(QStringLiteral("a")));
        }
        if (row.last == Last::saved || row.last == Last::failed)
            record.finish(row.last == Last::saved);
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
