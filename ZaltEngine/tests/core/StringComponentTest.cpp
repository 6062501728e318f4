/*
 * Checks stringsRange on five one-character components, a b a b a, with a gap after each. Runs of
 * the asked-for strings are found left to right without overlapping, and each run spans from its
 * first component's start to its last one's end.
 */
#include "Core/StringComponent.h"

#include "support/TextPrinters.h"

#include <gtest/gtest.h>

using namespace zalt;

TEST(StringComponent, StringsRangeFindsNonOverlappingRuns)
{
    QList<StringComponent> components;
    const QStringList texts{"a", "b", "a", "b", "a"};
    for (qsizetype i = 0; i < texts.size(); ++i)
        components.append({texts[i], {i * 2, i * 2 + 1}});

    // The last a has no b after it, so there are two runs.
    EXPECT_EQ(stringsRange(components, {"a", "b"}), (QList<CharacterRange>{{0, 3}, {4, 7}}));
    EXPECT_EQ(stringsRange(components, {"a", "b", "a"}), (QList<CharacterRange>{{0, 5}}));
    EXPECT_EQ(stringsRange(components, {"a"}).size(), 3);
    EXPECT_TRUE(stringsRange(components, {}).isEmpty());
    EXPECT_TRUE(stringsRange(components, {"a", "b", "a", "b", "a", "b"}).isEmpty());
    EXPECT_EQ(strings(components), texts);
    EXPECT_EQ(ranges(components).back(), (CharacterRange{8, 9}));
    EXPECT_EQ((StringComponent{QStringLiteral("caf\u00e9"), {0, 4}}),
              (StringComponent{QStringLiteral("cafe\u0301"), {0, 4}}));
}
