/*
 * Checks the step that folds pieces without a value into a neighbouring piece that has one, so
 * that each resulting element carries a value and the text of the pieces around it. Every case
 * goes through `sanitized`, which runs the sanitizer with a fresh line context and a nesting
 * context that hands sub-lines back untouched. The tests compare each resulting element's value
 * and its list of text pieces with their types. They also check that the joined text of the line
 * never changes. The last test derives the expected grouping from the surround pattern's matches
 * rather than writing it out.
 */
#include "Evaluation/EmptyValueSanitizer.h"

#include "ElementBuilders.h"

#include "Evaluation/PatternTrees.h"

#include <gtest/gtest.h>

using namespace zalt;
using namespace zalt::testing;

namespace {

// Hands any sub-line back as it came, so a result can only come from the sanitizer's own work.
class NoNesting final : public EvaluationContext {
public:
    ElementList evaluate(const ElementList &elements) override { return elements; }
};

// A missing result counts as a failure here, and an empty list stands in so the caller's count
// check fails instead of reading a missing value.
ElementList sanitized(const ElementList &elements)
{
    EmptyValueSanitizer sanitizer;
    Context context;
    NoNesting nesting;
    const std::optional<ElementList> result = sanitizer.evaluate(elements, context, nesting);
    EXPECT_TRUE(result.has_value());
    return result.value_or(ElementList());
}

} // namespace

TEST(EmptyValueSanitizer, FoldsEmptyPiecesIntoTheirMeaningfulNeighbour)
{
    const Element label = typedPlain(QStringLiteral("total: "), AttributedText::labelAttributeName);
    const Element comment = typedPlain(QStringLiteral(" // note"), AttributedText::commentAttributeName);
    const Element plus = symbol(QStringLiteral("+"));
    struct Expected {
        Value value;
        QStringList pieces;
    };
    struct Row {
        const char *name;
        ElementList elements;
        QList<Expected> expected;
    };
    // Worked example for "sum with spaces": six pieces become three elements. The leading space
    // and the space after 1 go with 1, the space after "+" goes with "+", and 2 stands alone.
    const Row rows[] = {
        {"label before a number", list({label, number(5)}), {{number(5).value(), {"total: |lbl", "5|num"}}}},
        {"sum with spaces",
         list({plain(QStringLiteral(" ")), number(1), plain(QStringLiteral(" ")), plus,
               plain(QStringLiteral(" ")), number(2)}),
         {{number(1).value(), {" |", "1|num", " |"}},
          {plus.value(), {"+|oprtrsmb", " |"}},
          {number(2).value(), {"2|num"}}}},
        {"number then comment",
         list({number(7), comment}),
         {{number(7).value(), {"7|num", " // note|cmnt"}}}},
        {"one attributed element", list({number(3)}), {{number(3).value(), {"3|num"}}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const ElementList result = sanitized(row.elements);
        // Stops the row on a count mismatch, so the loop below never indexes past the shorter
        // list.
        ASSERT_EQ(result.count(), row.expected.size());
        for (qsizetype i = 0; i < result.count(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(result[i].value(), row.expected[i].value);
            EXPECT_EQ(pieces(result[i].attributedText()), row.expected[i].pieces);
        }
        EXPECT_EQ(result.attributedText(),
                  row.elements.attributedText()); // the text survives piece for piece
    }
}

// An empty list, and a line whose pieces all lack values, come back equal to the input.
TEST(EmptyValueSanitizer, LeavesLinesWithoutMeaningAlone)
{
    EXPECT_EQ(sanitized(ElementList()), ElementList());
    const ElementList words =
        list({plain(QStringLiteral("hello ")),
              typedPlain(QStringLiteral("# header"), AttributedText::headerAttributeName)});
    EXPECT_EQ(sanitized(words), words);
}

// The sanitizer cuts its groups directly; they must be what a search of the surround pattern
// finds, for every arrangement of empty and attributed pieces.
TEST(EmptyValueSanitizer, FoldsAsTheSurroundPatternFinds)
{
    // Tries every arrangement of up to seven pieces (255 in all). Bit i of `mask` picks a number
    // at place i; otherwise a plain word goes there.
    const EmptyValueSurroundMatcher matcher;
    for (int length = 0; length <= 7; ++length) {
        for (int mask = 0; mask < (1 << length); ++mask) {
            QList<Element> elements;
            for (int i = 0; i < length; ++i)
                elements.append((mask >> i) & 1 ? number(i) : plain(QStringLiteral(" w%1").arg(i)));
            const ElementList line(elements);
            MutableElementList expected(line);
            const MatchList matches = matcher.findMatches(line);
            // Matches are applied from the last to the first, so replacing a later range never
            // shifts the positions of earlier ones.
            for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
                const std::optional<ElementRange> value = match->firstRange(QStringLiteral("value"));
                ASSERT_TRUE(value.has_value());
                // Each match becomes one element that takes the value of its "value" capture and
                // the text of the whole matched range.
                expected.replace(match->range(), {Element(expected.at(value->location).value(),
                                                          expected.attributedText(match->range()))});
            }
            SCOPED_TRACE(QStringLiteral("length %1, attributed mask %2").arg(length).arg(mask).toStdString());
            const ElementList result = sanitized(line);
            ASSERT_EQ(result.count(), expected.count());
            for (qsizetype i = 0; i < result.count(); ++i) {
                EXPECT_EQ(result[i].value(), expected[i].value());
                EXPECT_EQ(pieces(result[i].attributedText()), pieces(expected[i].attributedText()));
            }
        }
    }
}
