/*
 * Checks the bit layout of LineMarks: the six named marks each answer hasAnyOf only for themselves
 * and never overlap the key bits that ofKeys and readsAnyOf use. setTotal rewrites just the
 * reads-for-total and total-not-kept marks, and remove clears one mark and leaves the rest.
 */
#include "Calculator/LineMarks.h"

#include <gtest/gtest.h>

#include <iterator>

using namespace zalt;

namespace {

// Indexed so the pairwise loop below can expect hasAnyOf to be true exactly where i == j.
const LineMarks kMarks[] = {LineMarks::addsToTotal(),   LineMarks::readsForTotal(), LineMarks::totalNotKept(),
                            LineMarks::writesRunKeys(), LineMarks::updates(),       LineMarks::logged()};
// The low keyBitCount bits set; were keyBitCount 3, this would be 0b111 = 7, covering every key
// bit and none above.
constexpr quint64 kEveryKey = (quint64(1) << LineMarks::keyBitCount) - 1;

} // namespace

// Each mark has a bit of its own, apart from the others and from every key a line may read.
TEST(LineMarks, EachMarkStandsApart)
{
    for (size_t i = 0; i < std::size(kMarks); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(kMarks[i].hasAnyOf(kMarks[i]));
        // Even with all 64 bits asked for as keys, no mark appears, and a mark reads no key.
        EXPECT_FALSE(LineMarks::ofKeys(~quint64(0)).hasAnyOf(kMarks[i]));
        EXPECT_FALSE(kMarks[i].readsAnyOf(~quint64(0)));
        for (size_t j = 0; j < std::size(kMarks); ++j)
            EXPECT_EQ(kMarks[i].hasAnyOf(kMarks[j]), i == j) << j;
    }
    // The top key bit, keyBitCount - 1, still counts as a key.
    EXPECT_TRUE(LineMarks::ofKeys(kEveryKey).readsAnyOf(quint64(1) << (LineMarks::keyBitCount - 1)));
    EXPECT_FALSE(LineMarks::ofKeys(quint64(1)).readsAnyOf(quint64(2)));
}

// The grand total's part is replaced whole, and nothing else with it.
TEST(LineMarks, TheTotalsPartIsReplacedAlone)
{
    // Everything set, so any bit that setTotal touches outside its own part would show as cleared.
    LineMarks all = LineMarks::ofKeys(kEveryKey);
    for (const LineMarks mark : kMarks)
        all |= mark;
    // All four combinations of the two total marks.
    for (const bool reads : {false, true}) {
        for (const bool notKept : {false, true}) {
            LineMarks marks = all;
            marks.setTotal(reads, notKept);
            EXPECT_EQ(marks.hasAnyOf(LineMarks::readsForTotal()), reads);
            EXPECT_EQ(marks.hasAnyOf(LineMarks::totalNotKept()), notKept);
            for (const LineMarks kept : {LineMarks::addsToTotal(), LineMarks::writesRunKeys(),
                                         LineMarks::updates(), LineMarks::logged()})
                EXPECT_TRUE(marks.hasAnyOf(kept));
            EXPECT_TRUE(marks.readsAnyOf(kEveryKey));
        }
    }
    LineMarks marks = all;
    marks.remove(LineMarks::logged());
    EXPECT_FALSE(marks.hasAnyOf(LineMarks::logged()));
    EXPECT_TRUE(marks.hasAnyOf(LineMarks::updates()));
}
