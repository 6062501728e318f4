/*
 * Checks the pattern-tree matchers that pick out value runs, units, time zones, place names,
 * assignments and function calls in a line of elements. Each tree answers findMatches by its own
 * search, and the tests hold that answer to referenceFind. referenceFind enumerates every
 * candidate at every index through the tree's inner matcher. For all trees, findMatches is also
 * compared with treeMatches, and for the two number-and-unit trees partPairs is compared too.
 * Hand-written examples fix exact ranges and groups, while random and exhaustive lists built from
 * kindsOfElements compare the answers. Counting and very long lines bound how much work the search
 * does.
 */
#include "Evaluation/PatternTrees.h"

#include "ElementBuilders.h"

#include "Evaluation/ElementMatchers.h"

#include <QRandomGenerator>

#include <gtest/gtest.h>

#include <atomic>
#include <functional>

using namespace zalt;
using namespace zalt::testing;

namespace {

// The group name the value-sequence trees give each captured value.
const QString kValue = QStringLiteral("value");

Element space()
{
    return plain(QStringLiteral(" "));
}

Element scaleWord()
{
    return Element(Value().with(IsEquatable(QStringLiteral("thousand")), keys::scale),
                   AttributedText(QStringLiteral("thousand"), std::nullopt));
}

Element zone()
{
    return Element(Value::fromTimeZone(QTimeZone("Europe/Paris")),
                   AttributedText(QStringLiteral("CET"), std::nullopt));
}

// Has the same instant as timeInZone but no time zone attribute. The examples pair it with a zone
// after it, and pair timeInZone with a zone before it.
Element timeWithoutZone()
{
    return Element(Value::fromDate(Date::fromUnixTime(0)),
                   AttributedText(QStringLiteral("10:00"), std::nullopt));
}

Element timeInZone()
{
    return Element(Value::fromDate(Date::fromUnixTime(0)).with(QTimeZone("Europe/Paris"), keys::timeZone),
                   AttributedText(QStringLiteral("10:00"), std::nullopt));
}

// Builds the expected groups in the order they are listed, with names read as Latin-1.
MatchGroups groups(std::initializer_list<std::pair<const char *, QList<ElementRange>>> entries)
{
    MatchGroups result;
    for (const auto &[name, ranges] : entries)
        result.push_back(MatchGroup{QString::fromLatin1(name), ranges});
    return result;
}

// FinderMatcher exactly as documented: the full candidate list at every index, the first of
// the greatest end taken. What the search must always agree with.
MatchList referenceFind(const Matcher &inner, const ElementList &elements)
{
    // Scans left to right and keeps one match per position it jumps to.
    MatchList result;
    qsizetype i = 0;
    while (i < elements.count()) {
        const MatchList candidates = inner.matchWithElements(elements, i);
        const Match *longest = nullptr;
        for (const Match &candidate : candidates) {
            // The strict ">" keeps the earliest candidate among those with the greatest end. That
            // is the tie-break every tree must reproduce.
            if (!longest || candidate.end() > longest->end())
                longest = &candidate;
        }
        // With no candidate, or only empty ones ending at i, the scan moves one element on.
        // Resuming at an empty match's end would never advance.
        if (!longest || longest->end() <= i) {
            ++i;
            continue;
        }
        result.append(*longest);
        // Resumes right after the taken match, so matches never overlap. If candidates at 0 end at
        // 2 and at 3, the one ending at 3 is kept and the scan goes on at 3.
        i = longest->end();
    }
    return result;
}

// Pairs a name shown in failure traces with the tree under test.
struct Tree {
    const char *name;
    std::shared_ptr<PatternTreeMatcher> matcher;
};

// Returns a fresh instance of each of the eleven trees on every call.
std::vector<Tree> allTrees()
{
    return {
        {"DecimalFollowedByUnit", std::make_shared<DecimalFollowedByUnitMatcher>()},
        {"UnitFollowedByDecimal", std::make_shared<UnitFollowedByDecimalMatcher>()},
        {"ValueWithParenthesesSequence", std::make_shared<ValueWithParenthesesSequenceMatcher>()},
        {"EmptyValueSurround", std::make_shared<EmptyValueSurroundMatcher>()},
        {"UnitAroundDecimal", std::make_shared<UnitAroundDecimalMatcher>()},
        {"ConvertableValueSequence", std::make_shared<ConvertableValueSequenceMatcher>()},
        {"TimePrefixedByTimeZone", std::make_shared<TimePrefixedByTimeZoneMatcher>()},
        {"TimeFollowedByTimeZone", std::make_shared<TimeFollowedByTimeZoneMatcher>()},
        {"GeoNameSequence", std::make_shared<GeoNameSequenceMatcher>()},
        {"AssignmentSequence", std::make_shared<AssignmentSequenceMatcher>(tableWords())},
        {"FunctionExpression", std::make_shared<FunctionExpressionMatcher>()},
    };
}

// Counts the calls of the matcher it wraps.
class Counting final : public Matcher {
public:
    // The counter is held by reference and shared by every wrapper, so it must outlive them. Each
    // call to matchWithElements adds one.
    Counting(MatcherPtr inner, std::atomic<qint64> &calls) : m_inner(std::move(inner)), m_calls(calls) {}
    MatchList matchWithElements(const ElementList &elements, qsizetype from) const override
    {
        ++m_calls;
        return m_inner->matchWithElements(elements, from);
    }

private:
    MatcherPtr m_inner;
    std::atomic<qint64> &m_calls;
};

// Every kind of element the trees look at.
QList<std::function<Element()>> kindsOfElements()
{
    // Index 0 is the space, which the random tests always add as a filler between other kinds.
    // There are eighteen kinds in all.
    return {
        [] { return space(); },
        [] { return plain(QStringLiteral("Paris")); },
        [] { return typedPlain(QStringLiteral("total:"), AttributedText::labelAttributeName); },
        [] { return number(2); },
        [] { return quantity(3, QStringLiteral("meter"), QStringLiteral("3")); },
        [] { return unitWord(QStringLiteral("meter"), QStringLiteral("m")); },
        [] { return bracketedNumber(4, QStringLiteral(" ")); },
        [] {
            // A value carrying both a decimal and a unit key, written as "(5 m)".
            return Element(
                Value::fromDecimal(Decimal(qint64{5})).with(IsEquatable(QStringLiteral("meter")), keys::unit),
                AttributedText(QStringLiteral("(5 m)"), std::nullopt));
        },
        [] { return symbol(QStringLiteral("+")); },
        [] {
            return operatorElement(QStringLiteral("in"), QStringLiteral("in"),
                                   AttributedText::operatorAttributeName);
        },
        [] {
            return operatorElement(QStringLiteral("*"), QStringLiteral("x"),
                                   AttributedText::operatorAttributeName);
        },
        [] { return assignment(); },
        [] { return function(QStringLiteral("time"), QStringLiteral("time")); },
        [] { return function(QStringLiteral("sqrt"), QStringLiteral("sqrt")); },
        [] { return scaleWord(); },
        [] { return zone(); },
        [] { return timeInZone(); },
        [] { return timeWithoutZone(); },
    };
}

} // namespace

TEST(PatternTrees, Examples)
{
    const Element meter = unitWord(QStringLiteral("meter"), QStringLiteral("m"));
    const Element euro = unitWord(QStringLiteral("EUR"), QStringLiteral("€"));
    const Element meters = quantity(2, QStringLiteral("meter"), QStringLiteral("2"));
    const Element in =
        operatorElement(QStringLiteral("in"), QStringLiteral("in"), AttributedText::operatorAttributeName);
    const Element time = function(QStringLiteral("time"), QStringLiteral("time"));
    const Element sqrt = function(QStringLiteral("sqrt"), QStringLiteral("sqrt"));

    struct Row {
        const char *name;
        std::shared_ptr<PatternTreeMatcher> tree;
        ElementList elements;
        MatchList expected;
    };
    // One row per case, including cases that must find nothing. An example is a quantity followed
    // by a unit, which DecimalFollowedByUnit must not take as a number and its unit.
    const Row rows[] = {
        {"number, space, unit",
         std::make_shared<DecimalFollowedByUnitMatcher>(),
         list({number(5), space(), meter}),
         {Match(range(0, 3), groups({{"value", {range(0, 1)}}, {"unit", {range(2, 1)}}}))}},
        {"number, unit",
         std::make_shared<DecimalFollowedByUnitMatcher>(),
         list({number(5), meter}),
         {Match(range(0, 2), groups({{"value", {range(0, 1)}}, {"unit", {range(1, 1)}}}))}},
        {"quantity, unit", std::make_shared<DecimalFollowedByUnitMatcher>(), list({meters, meter}), {}},
        {"unit, number",
         std::make_shared<UnitFollowedByDecimalMatcher>(),
         list({euro, space(), space(), number(5)}),
         {Match(range(0, 4), groups({{"unit", {range(0, 1)}}, {"value", {range(3, 1)}}}))}},
        {"unit around number",
         std::make_shared<UnitAroundDecimalMatcher>(),
         list({euro, space(), number(5), space(), euro}),
         {Match(range(0, 5),
                groups({{"unit1", {range(0, 1)}}, {"decimal", {range(2, 1)}}, {"unit2", {range(4, 1)}}}))}},
        {"time in a zone",
         std::make_shared<TimePrefixedByTimeZoneMatcher>(),
         list({zone(), space(), timeInZone()}),
         {Match(range(0, 3), groups({{"timezone", {range(0, 1)}}, {"time", {range(2, 1)}}}))}},
        {"time followed by its zone",
         std::make_shared<TimeFollowedByTimeZoneMatcher>(),
         list({timeWithoutZone(), space(), zone(), timeInZone(), zone()}),
         {Match(range(0, 3), groups({{"time", {range(0, 1)}}, {"timezone", {range(2, 1)}}}))}},
        {"number with bracketed numbers",
         std::make_shared<ValueWithParenthesesSequenceMatcher>(),
         list({number(2), space(), bracketedNumber(3), bracketedNumber(4, QStringLiteral(" ")), space(),
               number(7)}),
         {Match(range(0, 4), groups({{"value", {range(0, 1), range(2, 1), range(3, 1)}}})),
          Match(range(5, 1), groups({{"value", {range(5, 1)}}}))}},
        {"quantities",
         std::make_shared<ConvertableValueSequenceMatcher>(),
         list({meters, space(), meters, meters, space(), number(1)}),
         {Match(range(0, 4), groups({{"value", {range(0, 1), range(2, 1), range(3, 1)}}}))}},
        {"function with arguments",
         std::make_shared<FunctionExpressionMatcher>(),
         list({sqrt, space(), number(4), bracketedNumber(9), space()}),
         {Match(range(0, 4), groups({{"function", {range(0, 1)}}, {"values", {range(2, 1), range(3, 1)}}}))}},
        {"function without arguments",
         std::make_shared<FunctionExpressionMatcher>(),
         list({sqrt, space()}),
         {Match(range(0, 1), groups({{"function", {range(0, 1)}}}))}},
        {"surround",
         std::make_shared<EmptyValueSurroundMatcher>(),
         list({space(), number(1), space(), symbol(QStringLiteral("+")), space(), number(2)}),
         {Match(range(0, 3), groups({{"value", {range(1, 1)}}})),
          Match(range(3, 2), groups({{"value", {range(3, 1)}}})),
          Match(range(5, 1), groups({{"value", {range(5, 1)}}}))}},
        {"surround without values",
         std::make_shared<EmptyValueSurroundMatcher>(),
         list({space(), plain(QStringLiteral("note"))}),
         {}},
        {"place before time",
         std::make_shared<GeoNameSequenceMatcher>(),
         list({plain(QStringLiteral("Paris ")), time}),
         {Match(range(0, 2), groups({{"text", {range(0, 1)}}}))}},
        {"place after in",
         std::make_shared<GeoNameSequenceMatcher>(),
         list({number(1), in, plain(QStringLiteral(" Paris"))}),
         {Match(range(1, 2), groups({{"text", {range(2, 1)}}}))}},
        {"blank after in", std::make_shared<GeoNameSequenceMatcher>(), list({in, space()}), {}},
        {"assignment",
         std::make_shared<AssignmentSequenceMatcher>(tableWords()),
         list({plain(QStringLiteral("price ")), assignment(), space(), number(10)}),
         {Match(range(0, 4), groups({{"varnameparts", {range(0, 1)}},
                                     {"assignment", {range(1, 1)}},
                                     {"expression", {range(2, 2)}}}))}},
        {"compound assignment",
         std::make_shared<AssignmentSequenceMatcher>(tableWords()),
         list({plain(QStringLiteral("total")), symbol(QStringLiteral("+")), assignment(), number(3)}),
         {Match(range(0, 4), groups({{"varnameparts", {range(0, 1)}},
                                     {"operation", {range(1, 1)}},
                                     {"assignment", {range(2, 1)}},
                                     {"expression", {range(3, 1)}}}))}},
        {"assignment without name parts",
         std::make_shared<AssignmentSequenceMatcher>(tableWords()),
         list({bracket(QStringLiteral("(")), assignment(), number(3)}),
         {Match(range(1, 2), groups({{"varnameparts", {range(1, 0)}},
                                     {"assignment", {range(1, 1)}},
                                     {"expression", {range(2, 1)}}}))}},
        {"assignment with nothing after it",
         std::make_shared<AssignmentSequenceMatcher>(tableWords()),
         list({plain(QStringLiteral("a")), assignment()}),
         {}},
    };
    // Every row is checked three ways: by findMatches, by matchWithElements from index 3, and by
    // the reference enumeration over the tree's inner match matcher.
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(row.tree->findMatches(row.elements), row.expected);
        EXPECT_EQ(row.tree->matchWithElements(row.elements, 3), row.expected); // `from` is ignored
        EXPECT_EQ(referenceFind(*row.tree->matcher()->match(), row.elements), row.expected);
    }
}

TEST(PatternTrees, EveryNodeIsItsOwnObject)
{
    // Two trees of one class share nothing.
    const ConvertableValueSequenceMatcher a;
    const ConvertableValueSequenceMatcher b;
    // Distinct instances must not share node objects, at the root or one level down.
    EXPECT_NE(a.matcher().get(), b.matcher().get());
    EXPECT_NE(a.matcher()->match().get(), b.matcher()->match().get());
}

// The search answers exactly what the full enumeration answers (ranges, groups and the choice
// among equally long candidates), on lists mixing every kind of element the trees look at.
TEST(PatternTrees, SearchAgreesWithFullEnumeration)
{
    const QList<std::function<Element()>> palette = kindsOfElements();
    const std::vector<Tree> trees = allTrees();
    QRandomGenerator random(20240611);
    // Four hundred rounds, each drawing a line from at most four kinds.
    for (int round = 0; round < 400; ++round) {
        // Small palettes per round make the repeated kinds (values, spaces) line up often.
        QList<int> kinds;
        for (int k = 0; k < 3; ++k)
            kinds.append(static_cast<int>(random.bounded(palette.size())));
        // Always adds the space so the drawn kinds can be separated by blanks.
        kinds.append(0);
        QList<Element> elements;
        // Lines have 0 to 9 elements, so the empty line is tested too.
        const int length = static_cast<int>(random.bounded(10));
        for (int i = 0; i < length; ++i)
            elements.append(palette.at(kinds.at(static_cast<int>(random.bounded(kinds.size()))))());
        const ElementList line = list(elements);
        for (const Tree &tree : trees) {
            SCOPED_TRACE(::testing::Message()
                         << tree.name << " round " << round << " " << line.valuesDescription().toStdString());
            // Ranges, groups and the choice among equally long candidates must all equal the
            // enumeration's answer.
            EXPECT_EQ(tree.matcher->findMatches(line),
                      referenceFind(*tree.matcher->matcher()->match(), line));
        }
    }
}

// The trees that answer by a direct scan find what their search over the tree finds, and the
// number-and-unit scans give the same parts without the matches: on every
// list of up to three elements of any kind, and on long lists of a few kinds with spaces between
// them (where chains, runs of empty elements and matches that end where the next begins occur).
TEST(PatternTrees, ScansAgreeWithTheTreeSearch)
{
    const QList<std::function<Element()>> palette = kindsOfElements();
    const std::vector<Tree> trees = allTrees();
    const DecimalFollowedByUnitMatcher decimalUnit;
    const UnitFollowedByDecimalMatcher unitDecimal;
    // The part indexes of each match, which must span the match from the first to the second.
    const auto pairsOf = [](const MatchList &matches, const QString &first, const QString &second) {
        PartPairs pairs;
        for (const Match &match : matches) {
            const qsizetype from = match.firstRange(first).value_or(ElementRange{-1, 0}).location;
            const qsizetype to = match.firstRange(second).value_or(ElementRange{-1, 0}).location;
            // A match over range(0, 3) with value at 0 and unit at 2 gives (0, 2), since its range
            // equals location 0 and length 2 + 1 − 0 = 3.
            pairs.append(match.range() == ElementRange{from, to + 1 - from}
                             ? std::pair{from, to}
                             : std::pair{qsizetype{-1}, qsizetype{-1}});
        }
        return pairs;
    };
    const auto check = [&](const QList<Element> &elements) {
        const ElementList line = list(elements);
        for (const Tree &tree : trees) {
            const MatchList scanned = tree.matcher->findMatches(line);
            const MatchList searched = tree.matcher->treeMatches(line);
            // Stops at the first disagreement, so one bad list reports once instead of flooding
            // the output.
            if (scanned != searched) {
                ADD_FAILURE() << tree.name << " " << line.valuesDescription().toStdString();
                return false;
            }
        }
        const QString value = QStringLiteral("value");
        const QString unit = QStringLiteral("unit");
        if (decimalUnit.partPairs(line) != pairsOf(decimalUnit.treeMatches(line), value, unit) ||
            unitDecimal.partPairs(line) != pairsOf(unitDecimal.treeMatches(line), unit, value)) {
            ADD_FAILURE() << "part pairs " << line.valuesDescription().toStdString();
            return false;
        }
        return true;
    };
    const qsizetype kinds = palette.size();
    // Enumerates every list of length 1 to 3. lists grows as kinds, kinds², kinds³, and each code
    // is read as base-kinds digits, lowest first. With 18 kinds and length 2, code 19 gives 19 %
    // 18 = 1 and then 1 % 18 = 1, so the list is the plain word twice.
    for (qsizetype length = 1, lists = kinds; length <= 3; ++length, lists *= kinds) {
        for (qsizetype code = 0; code < lists; ++code) {
            QList<Element> elements;
            for (qsizetype i = 0, rest = code; i < length; ++i, rest /= kinds)
                elements.append(palette.at(rest % kinds)());
            if (!check(elements))
                return;
        }
    }
    QRandomGenerator random(71);
    for (int round = 0; round < 1000; ++round) {
        // Two random kinds plus the space at index 0, so longer chains, runs of empty elements and
        // touching matches occur often.
        const int pick[] = {static_cast<int>(random.bounded(kinds)), static_cast<int>(random.bounded(kinds)),
                            0};
        QList<Element> elements;
        // Lines have 4 to 15 elements, longer than the exhaustive part reaches.
        const int length = 4 + static_cast<int>(random.bounded(12));
        for (int i = 0; i < length; ++i)
            elements.append(palette.at(pick[random.bounded(3)])());
        if (!check(elements))
            return;
    }
}

// Repeating a conjunction of two tests doubles the candidates per captured value in the full
// enumeration (2^k for k values); the search does a bounded amount of work per element.
TEST(PatternTrees, LongValueSequencesStayLinear)
{
    std::atomic<qint64> calls{0};
    // Wraps a matcher so each of its calls is counted.
    const auto counted = [&](MatcherPtr matcher) {
        return std::make_shared<Counting>(std::move(matcher), calls);
    };
    // A captured value must pass both the decimal and the unit test. In the full enumeration these
    // two tests double the candidates per value.
    const auto value = [&] {
        return std::make_shared<GroupMatcher>(
            std::make_shared<AndMatcher>(
                QList<MatcherPtr>{counted(std::make_shared<ElementWithAttributeMatcher>(keys::decimal)),
                                  counted(std::make_shared<ElementWithAttributeMatcher>(keys::unit))}),
            kValue);
    };
    // A value, then any number of runs of empty elements each followed by another value.
    const FinderMatcher sequence(std::make_shared<SequenceMatcher>(QList<MatcherPtr>{
        value(), std::make_shared<RepeatMatcher>(
                     std::nullopt, std::nullopt,
                     std::make_shared<SequenceMatcher>(QList<MatcherPtr>{
                         std::make_shared<RepeatMatcher>(std::nullopt, std::nullopt,
                                                         counted(std::make_shared<EmptyValueMatcher>(false))),
                         value()}))}));

    // Fourteen values with spaces between them make 27 elements. The full enumeration would grow
    // as 2^14 here, while the bound below allows fewer than 270 counted calls.
    const int values = 14;
    QList<Element> elements;
    for (int i = 0; i < values; ++i) {
        if (i > 0)
            elements.append(space());
        elements.append(quantity(1, QStringLiteral("meter"), QStringLiteral("1")));
    }
    const MatchList found = sequence.findMatches(list(elements));
    ASSERT_LT(calls.load(), 10 * elements.size());
    ASSERT_EQ(found.size(), 1);
    EXPECT_EQ(found[0].range(), range(0, elements.size()));
    EXPECT_EQ(found[0].ranges(kValue).size(), values);

    // The real trees on a long pasted line: one match, every value captured once, in order.
    QList<Element> quantities;
    QList<Element> bracketed{number(1)};
    QList<ElementRange> expectedValues;
    // Quantities sit at even indexes 2i, each followed by a space. The bracketed line starts with
    // 1 and then has 200 pairs of a space and a bracketed 1.
    for (int i = 0; i < 200; ++i) {
        expectedValues.append(range(2 * i, 1));
        quantities.append(quantity(1, QStringLiteral("meter"), QStringLiteral("1")));
        quantities.append(space());
        bracketed.append(space());
        bracketed.append(bracketedNumber(1));
    }
    const MatchList sequenceMatches = ConvertableValueSequenceMatcher().findMatches(list(quantities));
    ASSERT_EQ(sequenceMatches.size(), 1);
    EXPECT_EQ(sequenceMatches[0].range(), range(0, quantities.size() - 1)); // not the trailing space
    EXPECT_EQ(sequenceMatches[0].ranges(kValue), expectedValues);
    const MatchList bracketMatches = ValueWithParenthesesSequenceMatcher().findMatches(list(bracketed));
    ASSERT_EQ(bracketMatches.size(), 1);
    EXPECT_EQ(bracketMatches[0].range(), range(0, bracketed.size()));
    // 1 leading number plus 200 bracketed values gives 201 captured values.
    EXPECT_EQ(bracketMatches[0].ranges(kValue).size(), 201);
}

// Pasted lines far longer than anyone types: every tree answers without deep recursion or
// quadratic work (numbers and spaces are all possible name parts of an assignment).
TEST(PatternTrees, VeryLongLines)
{
    QList<Element> numbers;
    QList<Element> quantities;
    // 20000 numbers and 20000 quantities, each followed by a space, give lines of 40000 elements.
    // Running every tree on them must simply finish.
    for (int i = 0; i < 20000; ++i) {
        numbers.append(number(i % 10));
        numbers.append(space());
        quantities.append(quantity(1, QStringLiteral("meter"), QStringLiteral("1")));
        quantities.append(space());
    }
    const ElementList numberLine = list(numbers);
    const ElementList quantityLine = list(quantities);
    for (const Tree &tree : allTrees()) {
        SCOPED_TRACE(tree.name);
        tree.matcher->findMatches(numberLine);
        tree.matcher->findMatches(quantityLine);
    }
    // Without an assignment element the line yields no assignment, though every element could be
    // part of a name.
    EXPECT_TRUE(AssignmentSequenceMatcher(tableWords()).findMatches(numberLine).isEmpty());
    numbers.append(assignment());
    numbers.append(number(1));
    const MatchList assigned = AssignmentSequenceMatcher(tableWords()).findMatches(list(numbers));
    ASSERT_EQ(assigned.size(), 1);
    // After the assignment, the name parts cover all 40000 numbers and spaces before it as one
    // range.
    EXPECT_EQ(assigned[0].ranges(QStringLiteral("varnameparts")), QList<ElementRange>{range(0, 40000)});
    // Each of the 20000 numbers is surrounded by empty elements on its own, giving one match per
    // number.
    EXPECT_EQ(EmptyValueSurroundMatcher().findMatches(numberLine).size(), 20000);
    const MatchList sequence = ConvertableValueSequenceMatcher().findMatches(quantityLine);
    ASSERT_EQ(sequence.size(), 1);
    EXPECT_EQ(sequence[0].ranges(kValue).size(), 20000);
}
