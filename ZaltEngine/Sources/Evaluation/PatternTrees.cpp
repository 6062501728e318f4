#include "PatternTrees.h"

#include "ElementMatchers.h"

namespace zalt {

namespace {

// Builders for the trees below; every call makes a new node.

MatcherPtr seq(QList<MatcherPtr> matchers)
{
    return std::make_shared<SequenceMatcher>(std::move(matchers));
}

MatcherPtr anyOf(QList<MatcherPtr> matchers)
{
    return std::make_shared<OrMatcher>(std::move(matchers));
}

MatcherPtr allOf(QList<MatcherPtr> matchers)
{
    return std::make_shared<AndMatcher>(std::move(matchers));
}

MatcherPtr negation(MatcherPtr matcher)
{
    return std::make_shared<NotMatcher>(std::move(matcher));
}

MatcherPtr group(const QString &name, MatcherPtr matcher)
{
    return std::make_shared<GroupMatcher>(std::move(matcher), name);
}

MatcherPtr repeat(MatcherPtr matcher)
{
    return std::make_shared<RepeatMatcher>(std::nullopt, std::nullopt, std::move(matcher));
}

MatcherPtr atMostOnce(MatcherPtr matcher)
{
    return std::make_shared<RepeatMatcher>(std::nullopt, 1, std::move(matcher));
}

MatcherPtr atLeastOnce(MatcherPtr matcher)
{
    return std::make_shared<RepeatMatcher>(1, std::nullopt, std::move(matcher));
}

MatcherPtr empty()
{
    return std::make_shared<EmptyValueMatcher>(false);
}

MatcherPtr text()
{
    return std::make_shared<EmptyValueMatcher>(true);
}

MatcherPtr attribute(const QString &key)
{
    return std::make_shared<ElementWithAttributeMatcher>(key);
}

template <typename T, typename... Args> MatcherPtr leaf(Args &&...args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

} // namespace

PatternTreeMatcher::PatternTreeMatcher(MatcherPtr tree)
    : m_matcher(std::make_shared<FinderMatcher>(std::move(tree)))
{
}

MatchList PatternTreeMatcher::matchWithElements(const ElementList &elements, qsizetype) const
{
    return m_matcher->findMatches(elements);
}

CandidateList PatternTreeMatcher::candidatesByEnd(const ElementList &elements, qsizetype from,
                                                  MatchMemo &memo) const
{
    return m_matcher->candidatesByEnd(elements, from, memo);
}

std::optional<MatchCandidate> PatternTreeMatcher::longest(const ElementList &elements, qsizetype from,
                                                          MatchMemo &memo) const
{
    return m_matcher->longest(elements, from, memo);
}

DecimalFollowedByUnitMatcher::DecimalFollowedByUnitMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("value"), leaf<DecimalValueWithoutUnitMatcher>()),
          repeat(empty()),
          group(QStringLiteral("unit"), leaf<UnitValueWithoutDecimalMatcher>()),
      }))
{
}

UnitFollowedByDecimalMatcher::UnitFollowedByDecimalMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("unit"), leaf<UnitValueWithoutDecimalMatcher>()),
          repeat(empty()),
          group(QStringLiteral("value"), leaf<DecimalValueWithoutUnitMatcher>()),
      }))
{
}

ValueWithParenthesesSequenceMatcher::ValueWithParenthesesSequenceMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("value"), allOf({attribute(keys::decimal)})),
          repeat(seq({
              repeat(empty()),
              group(QStringLiteral("value"),
                    allOf({attribute(keys::decimal), leaf<ElementPrefixedByParenthesisMatcher>()})),
          })),
      }))
{
}

EmptyValueSurroundMatcher::EmptyValueSurroundMatcher()
    : PatternTreeMatcher(seq({
          repeat(empty()),
          group(QStringLiteral("value"), negation(empty())),
          repeat(empty()),
      }))
{
}

UnitAroundDecimalMatcher::UnitAroundDecimalMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("unit1"), leaf<UnitValueWithoutDecimalMatcher>()),
          repeat(empty()),
          group(QStringLiteral("decimal"), leaf<DecimalValueWithoutUnitMatcher>()),
          repeat(empty()),
          group(QStringLiteral("unit2"), leaf<UnitValueWithoutDecimalMatcher>()),
      }))
{
}

ScaledExpressionMatcher::ScaledExpressionMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("value"), attribute(keys::decimal)),
          repeat(empty()),
          group(QStringLiteral("scale"), attribute(keys::scale)),
      }))
{
}

ConvertableValueSequenceMatcher::ConvertableValueSequenceMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("value"), allOf({attribute(keys::decimal), attribute(keys::unit)})),
          repeat(seq({
              repeat(empty()),
              group(QStringLiteral("value"), allOf({attribute(keys::decimal), attribute(keys::unit)})),
          })),
      }))
{
}

TimePrefixedByTimeZoneMatcher::TimePrefixedByTimeZoneMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("timezone"), attribute(keys::timeZone)),
          repeat(empty()),
          group(QStringLiteral("time"), attribute(keys::date)),
      }))
{
}

GeoNameSequenceMatcher::GeoNameSequenceMatcher()
    : PatternTreeMatcher(anyOf({
          seq({group(QStringLiteral("text"), text()), leaf<FunctionMatcher>(QStringLiteral("time"))}),
          seq({leaf<OperationMatcher>(QStringLiteral("in")), group(QStringLiteral("text"), text())}),
      }))
{
}

AssignmentSequenceMatcher::AssignmentSequenceMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("varnameparts"), repeat(leaf<PossibleVariableNamePartMatcher>())),
          atMostOnce(group(QStringLiteral("operation"), leaf<AssignmentOperationMatcher>())),
          group(QStringLiteral("assignment"), attribute(keys::assignment)),
          group(QStringLiteral("expression"), atLeastOnce(leaf<AnyElementMatcher>())),
      }))
{
}

FunctionExpressionMatcher::FunctionExpressionMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("function"), attribute(keys::fn)),
          repeat(seq({
              repeat(empty()),
              group(QStringLiteral("values"), leaf<DecimalValueMatcher>()),
          })),
      }))
{
}

} // namespace zalt
