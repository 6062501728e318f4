/*
 * Checks SortedList. Sorted reads order items by the number given to add and keep insertion order
 * among equal numbers, while unsorted reads and entries keep insertion order. has finds only named
 * entries, comparing names under canonical equivalence.
 */
#include "Core/SortedList.h"

#include "support/TextPrinters.h"

#include <gtest/gtest.h>

using namespace zalt;

TEST(SortedList, SortedReadIsStableAndLeavesInsertionOrder)
{
    SortedList<QString> list;
    list.add(QStringLiteral("a"), 100);
    list.add(QStringLiteral("b"), 50);
    list.add(QStringLiteral("c"), 100);
    list.add(QStringLiteral("d"), -5);
    // d (-5), then b (50), then a before c, since both have 100.
    EXPECT_EQ(list.itemsSorted(), (std::vector<QString>{"d", "b", "a", "c"}));
    EXPECT_EQ(list.itemsUnsorted(), (std::vector<QString>{"a", "b", "c", "d"}));
    EXPECT_EQ(list.entries().front().item, QStringLiteral("a"));
}

TEST(SortedList, Has)
{
    SortedList<int> list;
    EXPECT_FALSE(list.has(QStringLiteral("x")));
    list.add(1, 100);
    list.add(2, 100);
    EXPECT_FALSE(list.has(QStringLiteral("x"))); // anonymous entries never match
    list.add(3, 100, QStringLiteral("x"));
    list.add(4, 100, QStringLiteral("x")); // names are not de-duplicated
    EXPECT_TRUE(list.has(QStringLiteral("x")));
    EXPECT_EQ(list.itemsUnsorted().size(), 4u);
    // Names compare under canonical equivalence.
    list.add(5, 100, QStringLiteral("caf\u00e9"));
    EXPECT_TRUE(list.has(QStringLiteral("cafe\u0301")));
}
