#include "Evaluation/ElementMatchers.h"

#include "ElementBuilders.h"

#include <gtest/gtest.h>

using namespace zalt;
using namespace zalt::testing;

namespace {

template <typename T, typename... Args> MatcherPtr make(Args &&...args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

Element withAttribute(const Element &element, const IsEquatable &value, const QString &key)
{
    return Element(element.value().with(value, key), element.attributedText());
}

} // namespace

TEST(ElementMatchers, NothingAtOrBeyondTheEnd)
{
    const ElementList one = list({quantity(1, QStringLiteral("meter"), QStringLiteral("1"))});
    const MatcherPtr matchers[] = {
        make<EmptyValueMatcher>(false),
        make<AnyElementMatcher>(),
        make<ElementWithAttributeMatcher>(keys::decimal),
        make<ElementOfTypeMatcher>(QStringLiteral("t")),
        make<DecimalValueMatcher>(),
        make<DecimalValueWithoutUnitMatcher>(),
        make<UnitValueWithoutDecimalMatcher>(),
        make<OperationMatcher>(),
        make<AssignmentOperationMatcher>(tableWords()),
        make<PossibleVariableNamePartMatcher>(tableWords()),
        make<SomeTextMatcher>(),
        make<FunctionMatcher>(),
        make<ElementPrefixedByParenthesisMatcher>(),
    };
    const ElementList none;
    for (const MatcherPtr &matcher : matchers) {
        SCOPED_TRACE(typeid(*matcher).name());
        EXPECT_TRUE(matcher->matchWithElements(one, 1).isEmpty());
        EXPECT_TRUE(matcher->matchWithElements(one, 5).isEmpty());
        EXPECT_TRUE(matcher->matchWithElements(one, -1).isEmpty());
        EXPECT_TRUE(matcher->matchWithElements(none, 0).isEmpty());
    }
    EXPECT_EQ(AnyElementMatcher().matchWithElements(one, 0), MatchList{Match(range(0, 1), {})});
}

TEST(ElementMatchers, TestsTheElementAtTheIndex)
{
    const Element space = plain(QStringLiteral("  "));
    const Element tab = plain(QStringLiteral("\t"));
    const Element word = plain(QStringLiteral("apples "));
    const Element meters = quantity(3, QStringLiteral("meter"), QStringLiteral("3"));
    const Element three = number(3);
    const Element meter = unitWord(QStringLiteral("meter"), QStringLiteral("m"));
    const Element plus = symbol(QStringLiteral("+"));
    const Element in =
        operatorElement(QStringLiteral("in"), QStringLiteral("in"), AttributedText::operatorAttributeName);
    const Element lowerX =
        operatorElement(QStringLiteral("*"), QStringLiteral("x"), AttributedText::operatorAttributeName);
    const Element upperX =
        operatorElement(QStringLiteral("*"), QStringLiteral("X"), AttributedText::operatorAttributeName);
    const Element times =
        operatorElement(QStringLiteral("*"), QStringLiteral("times"), AttributedText::operatorAttributeName);
    const Element openBracket = bracket(QStringLiteral("("));
    const Element comment = typedPlain(QStringLiteral("// note"), AttributedText::commentAttributeName);
    const Element sin = function(QStringLiteral("sin"), QStringLiteral("sin"));
    const Element variable = Element(
        number(5).value(), AttributedText(QStringLiteral("my var"), AttributedText::variableAttributeName));
    const Element bracketedSum = Element(Value::fromDecimal(Decimal(qint64{3})), [] {
        AttributedText text(QStringLiteral(" "), std::nullopt);
        text.append(AttributedText(QStringLiteral("("), AttributedText::parenthesisAttributeName));
        text.append(AttributedText(QStringLiteral("1"), AttributedText::numberAttributeName));
        text.append(AttributedText(QStringLiteral(" + "), AttributedText::operatorSymbolAttributeName));
        text.append(AttributedText(QStringLiteral("2"), AttributedText::numberAttributeName));
        text.append(AttributedText(QStringLiteral(")"), AttributedText::parenthesisAttributeName));
        return text;
    }());
    // An attribute of another kind than the test names counts as absent.
    const Element decimalAsText =
        withAttribute(plain(QStringLiteral("1")), IsEquatable(QStringLiteral("1")), keys::decimal);
    const Element unitAsNumber = withAttribute(number(2), IsEquatable(qint64{7}), keys::unit);
    const Element typed =
        withAttribute(plain(QStringLiteral("a")), IsEquatable(QStringLiteral("money")), keys::type);

    struct Row {
        const char *name;
        MatcherPtr matcher;
        Element element;
        bool matches;
    };
    const Row rows[] = {
        {"empty: blank", make<EmptyValueMatcher>(false), space, true},
        {"empty: word", make<EmptyValueMatcher>(false), word, true},
        {"empty: number", make<EmptyValueMatcher>(false), three, false},
        {"text: spaces", make<EmptyValueMatcher>(true), space, false},
        {"text: tab", make<EmptyValueMatcher>(true), tab, false},
        {"text: word", make<EmptyValueMatcher>(true), word, true},
        {"some text: spaces", make<SomeTextMatcher>(), space, false},
        {"some text: word", make<SomeTextMatcher>(), word, true},
        {"some text: operator", make<SomeTextMatcher>(), plus, false},
        {"attribute: any kind", make<ElementWithAttributeMatcher>(keys::decimal), decimalAsText, true},
        {"attribute: missing", make<ElementWithAttributeMatcher>(keys::unit), three, false},
        {"type: equal", make<ElementOfTypeMatcher>(QStringLiteral("money")), typed, true},
        {"type: other", make<ElementOfTypeMatcher>(QStringLiteral("time")), typed, false},
        {"decimal: with unit", make<DecimalValueMatcher>(), meters, true},
        {"decimal: as text", make<DecimalValueMatcher>(), decimalAsText, false},
        {"decimal without unit: with unit", make<DecimalValueWithoutUnitMatcher>(), meters, false},
        {"decimal without unit: plain", make<DecimalValueWithoutUnitMatcher>(), three, true},
        {"decimal without unit: unit not a string", make<DecimalValueWithoutUnitMatcher>(), unitAsNumber,
         true},
        {"unit without decimal: unit word", make<UnitValueWithoutDecimalMatcher>(), meter, true},
        {"unit without decimal: quantity", make<UnitValueWithoutDecimalMatcher>(), meters, false},
        {"operation: any", make<OperationMatcher>(), plus, true},
        {"operation: in, given +", make<OperationMatcher>(QStringLiteral("in")), plus, false},
        {"operation: in", make<OperationMatcher>(QStringLiteral("in")), in, true},
        {"assignment operation: +", make<AssignmentOperationMatcher>(tableWords()), plus, true},
        {"assignment operation: x", make<AssignmentOperationMatcher>(tableWords()), lowerX, false},
        {"assignment operation: X", make<AssignmentOperationMatcher>(tableWords()), upperX, false},
        {"assignment operation: number", make<AssignmentOperationMatcher>(tableWords()), three, false},
        {"name part: X", make<PossibleVariableNamePartMatcher>(tableWords()), upperX, true},
        {"name part: untyped word", make<PossibleVariableNamePartMatcher>(tableWords()), word, true},
        {"name part: number", make<PossibleVariableNamePartMatcher>(tableWords()), three, true},
        {"name part: unit word", make<PossibleVariableNamePartMatcher>(tableWords()), meter, true},
        {"name part: function", make<PossibleVariableNamePartMatcher>(tableWords()), sin, true},
        {"name part: variable", make<PossibleVariableNamePartMatcher>(tableWords()), variable, true},
        {"name part: operator word", make<PossibleVariableNamePartMatcher>(tableWords()), times, false},
        {"name part: bracket group", make<PossibleVariableNamePartMatcher>(tableWords()), bracketedSum,
         false},
        {"name part: comment", make<PossibleVariableNamePartMatcher>(tableWords()), comment, false},
        {"function: any", make<FunctionMatcher>(), sin, true},
        {"function: named", make<FunctionMatcher>(QStringLiteral("sin")), sin, true},
        {"function: other name", make<FunctionMatcher>(QStringLiteral("time")), sin, false},
        {"function: not one", make<FunctionMatcher>(), word, false},
        {"bracketed: space then bracketed sum", make<ElementPrefixedByParenthesisMatcher>(), bracketedSum,
         true},
        {"bracketed: bracket piece", make<ElementPrefixedByParenthesisMatcher>(), openBracket, true},
        {"bracketed: plain number", make<ElementPrefixedByParenthesisMatcher>(), three, false},
        {"any: blank", make<AnyElementMatcher>(), space, true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The tested element sits between two others, at index 1.
        const ElementList elements = list({number(0), row.element, number(0)});
        const MatchList found = row.matcher->matchWithElements(elements, 1);
        if (row.matches)
            EXPECT_EQ(found, MatchList{Match(range(1, 1), {})});
        else
            EXPECT_TRUE(found.isEmpty());
    }
}
