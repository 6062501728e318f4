#include "Docstash/DocstashPresenter.h"

#include "DocstashTestSupport.h"

#include <gtest/gtest.h>

using docstash::DocstashPresenter;
using docstash::EntryData;
using docstashtest::dateAt;
using docstashtest::presenterIds;
using docstashtest::PresenterRecorder;

namespace {

constexpr double kTen = 36000;    // 10:00 on the reference day
constexpr double kEleven = 39600; // 11:00
constexpr double kTwelve = 43200; // 12:00

class PresenterTest : public ::testing::Test {
protected:
    PresenterTest() { presenter.setDelegate(&recorder); }

    void place(const QString &id, double seconds, const QString &content = QStringLiteral("text"))
    {
        presenter.indexEntry(id, EntryData{content, dateAt(seconds)});
    }

    DocstashPresenter presenter;
    PresenterRecorder recorder;
};

TEST_F(PresenterTest, ListsNewestFirstAndReportsEachPlacement)
{
    place("ten", kTen);
    place("twelve", kTwelve);
    place("eleven", kEleven);

    EXPECT_EQ(presenterIds(presenter), QStringList({"twelve", "eleven", "ten"}));
    EXPECT_EQ(recorder.events, QStringList({"placed ten at 0 from -", "placed twelve at 0 from -",
                                            "placed eleven at 1 from -"}));
    const auto row = presenter[1];
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->entryId, "eleven");
    EXPECT_EQ(row->entryData, (EntryData{"text", dateAt(kEleven)}));
}

TEST_F(PresenterTest, EqualTimesGoAfterTheEntriesAlreadyListed)
{
    place("first", kTen);
    place("second", kTen);
    place("third", kTen);

    EXPECT_EQ(presenterIds(presenter), QStringList({"first", "second", "third"}));
    EXPECT_EQ(recorder.events.last(), "placed third at 2 from -");
}

TEST_F(PresenterTest, PlacingAListedEntryAgainMovesItAndReportsWhereItWas)
{
    place("a", kTen);
    place("b", kEleven);
    place("c", kTwelve);
    recorder.events.clear();

    place("a", kTwelve + 60);
    EXPECT_EQ(presenterIds(presenter), QStringList({"a", "c", "b"}));
    EXPECT_EQ(recorder.events, QStringList({"placed a at 0 from 2"}));

    // An unchanged time keeps the entry where it is, and the delegate still hears of it.
    place("c", kTwelve, QStringLiteral("edited"));
    EXPECT_EQ(presenterIds(presenter), QStringList({"a", "c", "b"}));
    EXPECT_EQ(recorder.events.last(), "placed c at 1 from 1");
    EXPECT_EQ(presenter[1]->entryData.content, "edited");

    // With equal-time neighbours it moves after them.
    place("b", kTwelve);
    EXPECT_EQ(presenterIds(presenter), QStringList({"a", "c", "b"}));
    place("c", kTwelve);
    EXPECT_EQ(presenterIds(presenter), QStringList({"a", "b", "c"}));
    EXPECT_EQ(recorder.events.last(), "placed c at 2 from 1");
}

TEST_F(PresenterTest, FilterSeesOnlyContentAndDropsEntriesThatNoLongerPass)
{
    QStringList seen;
    DocstashPresenter filtered([&seen](const QString &content) {
        seen << content;
        return content.contains(QStringLiteral("apple"));
    });
    filtered.setDelegate(&recorder);

    filtered.indexEntry("one", EntryData{"apple pie", dateAt(kTen)});
    filtered.indexEntry("two", EntryData{"pear", dateAt(kEleven)});
    filtered.indexEntry("three", EntryData{"apple juice", dateAt(kTwelve)});
    EXPECT_EQ(presenterIds(filtered), QStringList({"three", "one"}));
    EXPECT_EQ(seen, QStringList({"apple pie", "pear", "apple juice"}));

    recorder.events.clear();
    filtered.indexEntry("three", EntryData{"orange juice", dateAt(kTwelve + 1)});
    EXPECT_EQ(presenterIds(filtered), QStringList({"one"}));
    EXPECT_EQ(recorder.events, QStringList({"removed three at 0"}));

    // Not listed and still failing: nothing happens.
    filtered.indexEntry("two", EntryData{"plum", dateAt(kTwelve + 2)});
    EXPECT_EQ(recorder.events, QStringList({"removed three at 0"}));
    EXPECT_EQ(filtered.entriesCount(), 1);
}

// A ranking puts its smaller ranks first, each newest first; an entry whose rank changes with its
// text moves to its new group.
TEST_F(PresenterTest, RanksComeBeforeTimesAndAnEntryMovesWithItsRank)
{
    DocstashPresenter ranked({}, [](const QString &content) { return content.startsWith(u'#') ? 0 : 1; });
    ranked.setDelegate(&recorder);
    ranked.indexEntry("old title", EntryData{"# budget", dateAt(kTen)});
    ranked.indexEntry("newest text", EntryData{"trip budget", dateAt(kTwelve)});
    ranked.indexEntry("new title", EntryData{"# budget 2", dateAt(kEleven)});
    ranked.indexEntry("old text", EntryData{"budget", dateAt(kTen)});
    EXPECT_EQ(presenterIds(ranked), QStringList({"new title", "old title", "newest text", "old text"}));
    EXPECT_EQ(recorder.events, QStringList({"placed old title at 0 from -", "placed newest text at 1 from -",
                                            "placed new title at 0 from -", "placed old text at 3 from -"}));

    recorder.events.clear();
    ranked.indexEntry("old text", EntryData{"# budget now", dateAt(kTen)});
    EXPECT_EQ(presenterIds(ranked), QStringList({"new title", "old title", "old text", "newest text"}));
    EXPECT_EQ(recorder.events, QStringList({"placed old text at 2 from 3"}));
    ranked.indexEntry("new title", EntryData{"budget 2", dateAt(kTwelve + 1)});
    EXPECT_EQ(presenterIds(ranked), QStringList({"old title", "old text", "new title", "newest text"}));
}

TEST_F(PresenterTest, RemovingReportsOnlyListedEntries)
{
    place("a", kTen);
    place("b", kEleven);
    recorder.events.clear();

    presenter.removeEntry("missing");
    EXPECT_TRUE(recorder.events.isEmpty());

    presenter.removeEntry("a");
    EXPECT_EQ(recorder.events, QStringList({"removed a at 1"}));
    EXPECT_EQ(presenterIds(presenter), QStringList({"b"}));

    // The entry is gone from the data too: placing it again is a new placement.
    place("a", kTen);
    EXPECT_EQ(recorder.events.last(), "placed a at 1 from -");
}

TEST_F(PresenterTest, RowsOutsideTheListGiveNothing)
{
    place("a", kTen);
    EXPECT_FALSE(presenter[-1].has_value());
    EXPECT_FALSE(presenter[1].has_value());
    EXPECT_TRUE(presenter[0].has_value());
}

TEST_F(PresenterTest, IndexAllPlacesEveryEntryThroughTheFilter)
{
    const QHash<QString, EntryData> entries{
        {"a", {"x", dateAt(kTen)}}, {"b", {"y", dateAt(kTwelve)}}, {"c", {"z", dateAt(kEleven)}}};
    presenter.indexAll(entries);
    EXPECT_EQ(presenterIds(presenter), QStringList({"b", "c", "a"}));

    DocstashPresenter none([](const QString &) { return false; });
    none.indexAll(entries);
    EXPECT_EQ(none.entriesCount(), 0);
}

TEST(IsLessThanDate, OrdersStrictlyAscending)
{
    EXPECT_FALSE(docstash::isLessThanDate(dateAt(kTen), dateAt(kTen)));
    EXPECT_TRUE(docstash::isLessThanDate(dateAt(kTen), dateAt(kEleven)));
    EXPECT_FALSE(docstash::isLessThanDate(dateAt(kEleven), dateAt(kTen)));
}

} // namespace
