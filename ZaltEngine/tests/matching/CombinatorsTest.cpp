#include "ElementBuilders.h"

#include "Evaluation/ElementMatchers.h"
#include "Evaluation/Matchers.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace zalt;
using namespace zalt::testing;

namespace {

// Matches the one element at each of the given indexes (within the list).
class AtIndexes final : public Matcher {
public:
    explicit AtIndexes(QSet<qsizetype> indexes) : m_indexes(std::move(indexes)) {}
    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override
    {
        if (from < 0 || from >= elements.count() || !m_indexes.contains(from))
            return {};
        return {Match(ElementRange{from, 1}, {})};
    }

private:
    QSet<qsizetype> m_indexes;
};

MatcherPtr at(QSet<qsizetype> indexes)
{
    return std::make_shared<AtIndexes>(std::move(indexes));
}

MatcherPtr always()
{
    return std::make_shared<AnyElementMatcher>();
}

MatcherPtr never()
{
    return at({});
}

MatcherPtr group(const QString &name, MatcherPtr matcher)
{
    return std::make_shared<GroupMatcher>(std::move(matcher), name);
}

MatcherPtr repeat(MatcherPtr matcher, std::optional<qint64> min = std::nullopt,
                  std::optional<qint64> max = std::nullopt)
{
    return std::make_shared<RepeatMatcher>(min, max, std::move(matcher));
}

MatcherPtr seq(QList<MatcherPtr> matchers)
{
    return std::make_shared<SequenceMatcher>(std::move(matchers));
}

ElementList plains(int count)
{
    QList<Element> elements;
    for (int i = 0; i < count; ++i)
        elements.append(plain(QStringLiteral("w")));
    return list(elements);
}

Match matchOf(ElementRange r, MatchGroups groups = {})
{
    return Match(r, std::move(groups));
}

MatchList firstPerEnd(const MatchList &matches)
{
    MatchList firsts;
    QSet<qint64> ends;
    for (const Match &match : matches) {
        if (!ends.contains(match.end()))
            firsts.append(match);
        ends.insert(match.end());
    }
    return firsts;
}

std::optional<Match> firstLongestOf(const MatchList &matches)
{
    std::optional<Match> best;
    for (const Match &match : matches) {
        if (!best || match.end() > best->end())
            best = match;
    }
    return best;
}

std::optional<Match> toMatch(const std::optional<MatchCandidate> &candidate)
{
    return candidate ? std::optional<Match>(candidate->toMatch()) : std::nullopt;
}

// The search forms must agree with the full list at every index, also when the matcher is
// followed by more of a sequence.
void expectSearchFormsAgree(const MatcherPtr &matcher, const ElementList &elements)
{
    const MatcherPtr tails[] = {repeat(always()), at({1, 2}),
                                group(QStringLiteral("t"), repeat(always(), 1))};
    for (qsizetype from = 0; from <= elements.count() + 1; ++from) {
        SCOPED_TRACE(from);
        const MatchList full = matcher->matchWithElements(elements, from);
        MatchMemo memo;
        MatchList firsts;
        for (const MatchCandidate &candidate : matcher->candidatesByEnd(elements, from, memo))
            firsts.append(candidate.toMatch());
        EXPECT_EQ(firsts, firstPerEnd(full));
        EXPECT_EQ(toMatch(matcher->longest(elements, from, memo)), firstLongestOf(full));
        for (const MatcherPtr &tail : tails) {
            const SequenceMatcher followed({matcher, tail});
            MatchMemo own;
            EXPECT_EQ(toMatch(followed.longest(elements, from, own)),
                      firstLongestOf(followed.matchWithElements(elements, from)));
        }
    }
}

} // namespace

TEST(Match, MergingKeepsRangesOfANameLeftToRight)
{
    MatchGroups target{{QStringLiteral("a"), {range(0, 1)}}};
    Match::mergeGroups(target, {{QStringLiteral("a"), {range(1, 1)}}, {QStringLiteral("b"), {range(2, 1)}}});
    const Match merged(range(0, 3), target);
    EXPECT_EQ(merged.ranges(QStringLiteral("a")), (QList<ElementRange>{range(0, 1), range(1, 1)}));
    EXPECT_EQ(merged.ranges(QStringLiteral("b")), (QList<ElementRange>{range(2, 1)}));
}

TEST(Match, Equality)
{
    const Match plainMatch(range(0, 2), {});
    const Match withEmptyGroup(range(0, 2), {{QStringLiteral("value"), {}}});
    EXPECT_FALSE(plainMatch == withEmptyGroup);
    EXPECT_FALSE(withEmptyGroup == plainMatch);
    EXPECT_EQ(withEmptyGroup, Match(range(0, 2), {{QStringLiteral("value"), {}}}));

    const Match ab(range(0, 2), {{QStringLiteral("a"), {range(0, 1)}}, {QStringLiteral("b"), {range(1, 1)}}});
    const Match ba(range(0, 2), {{QStringLiteral("b"), {range(1, 1)}}, {QStringLiteral("a"), {range(0, 1)}}});
    EXPECT_EQ(ab, ba); // the order of names carries no meaning
    const Match twoRanges(range(0, 2), {{QStringLiteral("a"), {range(0, 1), range(1, 1)}}});
    const Match swapped(range(0, 2), {{QStringLiteral("a"), {range(1, 1), range(0, 1)}}});
    EXPECT_FALSE(twoRanges == swapped); // the order of ranges does
    EXPECT_FALSE(Match(range(0, 2), {}) == Match(range(0, 1), {}));
}

TEST(Match, Description)
{
    const Match match(range(1, 3), {{QStringLiteral("value"), {range(1, 1), range(3, 1)}}});
    EXPECT_EQ(match.description(), "Match: {\n\trange: {1, 3}\n\tgroup value: [{1, 1}, {3, 1}]\n}");
}

TEST(Combinators, EmptyElementList)
{
    const ElementList none;
    EXPECT_TRUE(NotMatcher(never()).matchWithElements(none, 0).isEmpty());
    EXPECT_TRUE(FinderMatcher(always()).findMatches(none).isEmpty());
    EXPECT_TRUE(AnyElementMatcher().matchWithElements(none, 0).isEmpty());
    EXPECT_EQ(RepeatMatcher(std::nullopt, std::nullopt, always()).matchWithElements(none, 0),
              MatchList{matchOf(range(0, 0))});
    EXPECT_TRUE(RepeatMatcher(1, std::nullopt, always()).matchWithElements(none, 0).isEmpty());
    EXPECT_EQ(SequenceMatcher({repeat(always()), repeat(always())}).matchWithElements(none, 0),
              MatchList{matchOf(range(0, 0))});
    EXPECT_TRUE(SequenceMatcher({repeat(always()), always()}).matchWithElements(none, 0).isEmpty());
    EXPECT_EQ(SequenceStartMatcher().matchWithElements(none, 0), MatchList{matchOf(range(0, 0))});
}

TEST(Combinators, NoSubMatchers)
{
    const ElementList elements = plains(2);
    EXPECT_EQ(SequenceMatcher({}).matchWithElements(elements, 1), MatchList{matchOf(range(1, 0))});
    EXPECT_TRUE(OrMatcher({}).matchWithElements(elements, 0).isEmpty());
    EXPECT_TRUE(AndMatcher({}).matchWithElements(elements, 0).isEmpty());
    MatchMemo memo;
    EXPECT_TRUE(AndMatcher({}).candidatesByEnd(elements, 0, memo).isEmpty());
    EXPECT_FALSE(AndMatcher({}).longest(elements, 0, memo).has_value());
}

TEST(Combinators, AndYieldsOneMatchPerPassingTest)
{
    const ElementList elements = plains(3);
    const auto both = std::make_shared<AndMatcher>(QList<MatcherPtr>{always(), at({1})});
    EXPECT_EQ(both->matchWithElements(elements, 1), (MatchList{matchOf(range(1, 1)), matchOf(range(1, 1))}));
    EXPECT_TRUE(both->matchWithElements(elements, 0).isEmpty());
    EXPECT_TRUE(AndMatcher({at({0}), always()}).matchWithElements(elements, 1).isEmpty());
    expectSearchFormsAgree(both, elements);
}

TEST(Combinators, OrConcatenatesInOrder)
{
    const ElementList elements = plains(3);
    const auto either = std::make_shared<OrMatcher>(QList<MatcherPtr>{
        group(QStringLiteral("a"), always()), never(), group(QStringLiteral("b"), always())});
    const MatchList found = either->matchWithElements(elements, 2);
    ASSERT_EQ(found.size(), 2);
    EXPECT_TRUE(found[0].group(QStringLiteral("a")));
    EXPECT_TRUE(found[1].group(QStringLiteral("b")));
    expectSearchFormsAgree(either, elements);
}

TEST(Combinators, NotCoversOneElement)
{
    const ElementList elements = plains(3);
    const auto notAtOne = std::make_shared<NotMatcher>(at({1}));
    EXPECT_EQ(notAtOne->matchWithElements(elements, 2), MatchList{matchOf(range(2, 1))}); // last index
    EXPECT_TRUE(notAtOne->matchWithElements(elements, 1).isEmpty());
    EXPECT_TRUE(notAtOne->matchWithElements(elements, 3).isEmpty()); // at the length
    EXPECT_TRUE(notAtOne->matchWithElements(elements, 7).isEmpty());
    expectSearchFormsAgree(notAtOne, elements);
}

TEST(Combinators, GroupPutsItsOwnRangeBeforeInnerCaptures)
{
    const ElementList elements = plains(3);
    const GroupMatcher outer(seq({group(QStringLiteral("v"), always()), always()}), QStringLiteral("v"));
    EXPECT_EQ(outer.matchWithElements(elements, 1),
              MatchList{matchOf(range(1, 2), {{QStringLiteral("v"), {range(1, 2), range(1, 1)}}})});

    // A repetition that matches nothing is still captured, as a zero-length range.
    const GroupMatcher overRepeat(repeat(at({0})), QStringLiteral("value"));
    EXPECT_EQ(overRepeat.matchWithElements(elements, 2),
              MatchList{matchOf(range(2, 0), {{QStringLiteral("value"), {range(2, 0)}}})});
}

TEST(Combinators, SequenceEnumeratesEverySplitInOrder)
{
    const ElementList elements = plains(2);
    const MatcherPtr a = group(QStringLiteral("a"), repeat(always()));
    const MatcherPtr b = group(QStringLiteral("b"), repeat(always()));
    const auto both = std::make_shared<SequenceMatcher>(QList<MatcherPtr>{a, b});
    const MatchList found = both->matchWithElements(elements, 0);
    // a takes 0, 1, 2 elements (in that order); b takes what is left in every way.
    const QList<std::pair<ElementRange, ElementRange>> expected = {
        {range(0, 0), range(0, 0)}, {range(0, 0), range(0, 1)}, {range(0, 0), range(0, 2)},
        {range(0, 1), range(1, 0)}, {range(0, 1), range(1, 1)}, {range(0, 2), range(2, 0)},
    };
    ASSERT_EQ(found.size(), expected.size());
    for (qsizetype i = 0; i < found.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(found[i].ranges(QStringLiteral("a")), QList<ElementRange>{expected[i].first});
        EXPECT_EQ(found[i].ranges(QStringLiteral("b")), QList<ElementRange>{expected[i].second});
        EXPECT_EQ(found[i].range(), range(0, expected[i].second.end()));
    }
    expectSearchFormsAgree(both, elements);
}

TEST(Combinators, RepeatOrderAndBounds)
{
    const ElementList elements = plains(3);
    struct Row {
        const char *name;
        std::optional<qint64> min, max;
        qsizetype from;
        QList<ElementRange> expected;
    };
    const Row rows[] = {
        {"max 1", std::nullopt, 1, 1, {range(1, 0), range(1, 1)}},
        {"min 1", 1, std::nullopt, 0, {range(0, 1), range(0, 2), range(0, 3)}},
        {"open", std::nullopt, std::nullopt, 0, {range(0, 0), range(0, 1), range(0, 2), range(0, 3)}},
        {"max 0", std::nullopt, 0, 0, {range(0, 0)}},
        {"min 2 max 2", 2, 2, 0, {range(0, 2)}},
        {"min beyond the list", 4, std::nullopt, 0, {}},
        {"at the end", std::nullopt, std::nullopt, 3, {range(3, 0)}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const auto repeated = std::make_shared<RepeatMatcher>(row.min, row.max, always());
        EXPECT_EQ(rangesOf(repeated->matchWithElements(elements, row.from)), row.expected);
        expectSearchFormsAgree(repeated, elements);
    }
}

TEST(Combinators, RepeatIsDepthFirst)
{
    // Links of one or two elements: each chain comes before its extensions.
    const ElementList elements = plains(3);
    const auto repeated = std::make_shared<RepeatMatcher>(
        std::nullopt, std::nullopt,
        std::make_shared<OrMatcher>(QList<MatcherPtr>{always(), seq({always(), always()})}));
    EXPECT_EQ(rangesOf(repeated->matchWithElements(elements, 0)),
              (QList<ElementRange>{range(0, 0), range(0, 1), range(0, 2), range(0, 3), range(0, 3),
                                   range(0, 2), range(0, 3)}));
    expectSearchFormsAgree(repeated, elements);
}

TEST(Combinators, RepeatOfZeroLengthLinksEnds)
{
    const ElementList elements = plains(2);
    const auto open = std::make_shared<RepeatMatcher>(std::nullopt, std::nullopt, repeat(always()));
    EXPECT_EQ(rangesOf(open->matchWithElements(elements, 0)),
              (QList<ElementRange>{range(0, 0), range(0, 1), range(0, 2), range(0, 2)}));
    expectSearchFormsAgree(open, elements);
    // With a finite maximum, zero-length links are taken (at most that many).
    const auto bounded = std::make_shared<RepeatMatcher>(std::nullopt, 1, repeat(always()));
    EXPECT_EQ(rangesOf(bounded->matchWithElements(elements, 0)),
              (QList<ElementRange>{range(0, 0), range(0, 0), range(0, 1), range(0, 2)}));
    expectSearchFormsAgree(bounded, elements);
}

TEST(Combinators, FinderTakesTheLongestAndResumesAtItsEnd)
{
    const ElementList elements = plains(5);
    EXPECT_EQ(rangesOf(FinderMatcher(at({0, 2, 3})).findMatches(elements)),
              (QList<ElementRange>{range(0, 1), range(2, 1), range(3, 1)}));
    EXPECT_EQ(rangesOf(FinderMatcher(at({0, 2, 3})).matchWithElements(elements, 4)),
              (QList<ElementRange>{range(0, 1), range(2, 1), range(3, 1)})); // `from` is ignored

    // The units example: a match resumes the search at its end.
    const ElementList units =
        list({number(1), plain(QStringLiteral(" ")), unitWord(QStringLiteral("meter"), QStringLiteral("m")),
              plain(QStringLiteral(" ")), number(2), plain(QStringLiteral(" ")),
              unitWord(QStringLiteral("meter"), QStringLiteral("m"))});
    const FinderMatcher decimalThenUnit(
        seq({std::make_shared<DecimalValueMatcher>(), repeat(std::make_shared<EmptyValueMatcher>(false)),
             std::make_shared<UnitValueWithoutDecimalMatcher>()}));
    EXPECT_EQ(rangesOf(decimalThenUnit.findMatches(units)), (QList<ElementRange>{range(0, 3), range(4, 3)}));
}

TEST(Combinators, FinderBreaksTiesByInnerOrder)
{
    const ElementList elements = plains(2);
    const FinderMatcher finder(std::make_shared<OrMatcher>(QList<MatcherPtr>{
        group(QStringLiteral("short"), always()), group(QStringLiteral("first"), seq({always(), always()})),
        group(QStringLiteral("second"), seq({always(), always()}))}));
    const MatchList found = finder.findMatches(elements);
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].range(), range(0, 2));
    EXPECT_TRUE(found[0].group(QStringLiteral("first")));
    EXPECT_FALSE(found[0].group(QStringLiteral("second")));
}

TEST(Combinators, FinderSkipsZeroLengthMatches)
{
    // A pattern that can match nothing at all: the search still ends and reports only real
    // stretches.
    const ElementList elements = plains(4);
    EXPECT_EQ(rangesOf(FinderMatcher(repeat(at({1, 2}))).findMatches(elements)),
              (QList<ElementRange>{range(1, 2)}));
}

TEST(Combinators, SequenceStartOnlyAtZero)
{
    const ElementList elements = plains(2);
    EXPECT_EQ(SequenceStartMatcher().matchWithElements(elements, 0), MatchList{matchOf(range(0, 0))});
    EXPECT_TRUE(SequenceStartMatcher().matchWithElements(elements, 1).isEmpty());
}
