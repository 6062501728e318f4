// The caret keeps its place when another program's version of the document replaces the text.
#include "CaretPlacement.h"

#include <gtest/gtest.h>

using zaltapp::caretAfterReplacement;

namespace {

// In each row the caret and expected offsets count UTF-16 code units in the text before and after
// the replacement.
TEST(CaretPlacement, TheCaretKeepsItsPlaceInTheTextTheChangeLeftAlone)
{
    struct Row {
        const char *name;
        QString before;
        QString after;
        qsizetype caret;
        qsizetype expected;
    };
    // Worked cases: "tax 20\n" is 7 units, so a caret at 13 moves to 20. In "price 5 EUR" only "5"
    // differs, so the caret goes to the end of "17.50": 6 + 5 = 11. The two emoji share their
    // first UTF-16 unit, yet the caret lands after the whole pair, at 2.
    const Row rows[] = {
        {"a line added below the caret", "rent 800\nfood 300", "rent 800\nfood 300\nbus 50", 4, 4},
        {"a line added above the caret", "rent 800\nfood 300", "tax 20\nrent 800\nfood 300", 13, 20},
        {"caret at the end, a line added above", "a\nb", "x\na\nb", 3, 5},
        {"caret at the start, the end rewritten", "12 kg\n3 m", "12 kg\n4 m", 0, 0},
        {"caret inside the changed part goes to its end", "price 5 EUR", "price 17.50 EUR", 7, 11},
        {"caret inside a removed part", "a\nremoved line\nb", "a\nb", 5, 2},
        {"everything replaced", "old", "entirely new", 1, 12},
        {"emptied", "something", "", 4, 0},
        {"filled from empty", "", "now text", 0, 0},
        {"same text", "same", "same", 2, 2},
        {"caret beyond the text is held to its end", "ab", "abc", 9, 2},
        {"never inside a surrogate pair", "x", "x😀", 1, 1},
        {"after an emoji changed in front", "😀 1", "😁 1", 4, 4},
        {"inside an emoji that changed", "😀", "😁", 1, 2},
    };
    for (const Row &row : rows) {
        // SCOPED_TRACE attaches the row name to any failure, so one loop still tells which case
        // broke.
        SCOPED_TRACE(row.name);
        EXPECT_EQ(caretAfterReplacement(row.before, row.after, row.caret), row.expected);
    }
}

} // namespace
