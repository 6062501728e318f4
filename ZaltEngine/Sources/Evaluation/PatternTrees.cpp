/*
 * Builds each ready-made pattern as a tree of matchers wrapped in a FinderMatcher, and for most
 * patterns also answers findMatches() by a direct scan. The scans share one loop,
 * scanPartIndexes(), which tests each part of a pattern in turn after skipping empty elements,
 * hands the parts' indexes to a callback on success and resumes past the last part. scanParts()
 * turns those indexes into Match objects, scanPairs() keeps bare index pairs, and scanChains()
 * covers a head followed by repeated links. Parts hold their matcher and group name by reference,
 * so both come from function-local statics. A pattern's tree and its scan give the same matches,
 * so a change to one needs the same change to the other.
 */
#include "Evaluation/PatternTrees.h"

#include "Evaluation/ElementMatchers.h"

#include <array>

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
    // No lower and no upper bound: the inner matcher may match zero times, so repeat(empty()) also
    // lets two parts sit side by side.
    return std::make_shared<RepeatMatcher>(std::nullopt, std::nullopt, std::move(matcher));
}

MatcherPtr atMostOnce(MatcherPtr matcher)
{
    // Zero or one occurrence, which makes the part optional.
    return std::make_shared<RepeatMatcher>(std::nullopt, 1, std::move(matcher));
}

MatcherPtr atLeastOnce(MatcherPtr matcher)
{
    // One or more occurrences.
    return std::make_shared<RepeatMatcher>(1, std::nullopt, std::move(matcher));
}

MatcherPtr empty()
{
    return std::make_shared<EmptyValueMatcher>(false);
}

// The same matcher with its flag set; GeoNameSequenceMatcher uses it where a non-blank word is
// needed, and takes blank elements as empty() but not text().
MatcherPtr text()
{
    return std::make_shared<EmptyValueMatcher>(true);
}

MatcherPtr attribute(const QString &key)
{
    return std::make_shared<ElementWithAttributeMatcher>(key);
}

// Constructs any matcher type from the given arguments, for leaves without a builder of their own.
template <typename T, typename... Args> MatcherPtr leaf(Args &&...args)
{
    return std::make_shared<T>(std::forward<Args>(args)...);
}

// The direct scans. Every part they look for is a single element with attributes, which no
// run of empty elements can take: at each index at most one match of a pattern begins, the
// longest is the one that takes every part it can, and the search resumes after it, as the
// tree's search does.

// One part of a scanned pattern: the tests of its element (the second one optional) and the
// group it is captured under.
struct Part {
    // Held by reference, not copied: every Part in this file refers to a function-local static,
    // which outlives the arrays returned by value.
    const SingleElementMatcher &matcher;
    const QString &name;
    // Null when one test is enough; otherwise both tests must pass at the same index.
    const SingleElementMatcher *also = nullptr;

    bool matchesAt(const ElementList &elements, qsizetype at) const
    {
        return matcher.matchesAt(elements, at) && (!also || also->matchesAt(elements, at));
    }
};

// First index at or after `at` whose element has attributes, or `count` when only empty elements
// remain (also when `at` is already `count`).
qsizetype afterEmpty(const ElementList &elements, qsizetype at)
{
    while (at < elements.count() && elements.at(at).value().isEmpty())
        ++at;
    return at;
}

// `parts` one after another, any empty elements between them: `take` gets the index of each
// part of every match, left to right.
template <size_t N, typename Take>
void scanPartIndexes(const ElementList &elements, const std::array<Part, N> &parts, const Take &take)
{
    const qsizetype count = elements.count();
    qsizetype i = 0;
    while (i < count) {
        // Zeroed, then filled only up to the part that fails; `take` sees it only when every part
        // matched.
        std::array<qsizetype, N> at{};
        bool found = parts[0].matchesAt(elements, i);
        at[0] = i;
        // Each later part must be the first attributed element past the previous part; any other
        // attributed element in between ends the attempt.
        for (size_t k = 1; k < N && found; ++k) {
            at[k] = afterEmpty(elements, at[k - 1] + 1);
            found = parts[k].matchesAt(elements, at[k]);
        }
        if (!found) {
            // A failed attempt moves one index on, not past the tested parts, since a match may
            // still begin inside them.
            ++i;
            continue;
        }
        // Example with decimalThenUnit() on 5, space, kg, 3, m: at 0 the parts are {0, 2}; the
        // search resumes at 3 and finds {3, 4}, so matches never overlap.
        take(at);
        i = at[N - 1] + 1;
    }
}

// The matches of `parts` one after another, any empty elements between them.
template <size_t N> MatchList scanParts(const ElementList &elements, const std::array<Part, N> &parts)
{
    MatchList result;
    scanPartIndexes(elements, parts, [&](const std::array<qsizetype, N> &at) {
        MatchGroups groups;
        groups.reserve(N);
        for (size_t k = 0; k < N; ++k)
            groups.push_back(MatchGroup{parts[k].name, {ElementRange{at[k], 1}}});
        // The match runs from the first part through the last: parts {0, 2} give the range {0, 3}.
        result.append(Match(ElementRange{at[0], at[N - 1] + 1 - at[0]}, std::move(groups)));
    });
    return result;
}

// The index pairs of the matches of two parts.
PartPairs scanPairs(const ElementList &elements, const std::array<Part, 2> &parts)
{
    PartPairs pairs;
    scanPartIndexes(elements, parts, [&](const std::array<qsizetype, 2> &at) {
        // The same scan as scanParts(), without building groups or Match objects.
        pairs.append({at[0], at[1]});
    });
    return pairs;
}

// `head`, then as many `link`s as follow it with any empty elements before each; the match ends
// with its last link (the empty elements after it are left out). The links go under their name
// after the head's range (the same group when the names are equal); without links the name is
// absent.
MatchList scanChains(const ElementList &elements, const Part &head, const Part &link)
{
    MatchList result;
    const qsizetype count = elements.count();
    qsizetype i = 0;
    while (i < count) {
        if (!head.matchesAt(elements, i)) {
            ++i;
            continue;
        }
        QList<ElementRange> links;
        // Tracks the last link found, so the empty elements after it stay outside the match.
        qsizetype last = i;
        // Each link must be the next attributed element; the first one that fails the link test
        // ends the chain.
        for (qsizetype next = afterEmpty(elements, i + 1); link.matchesAt(elements, next);
             next = afterEmpty(elements, next + 1)) {
            links.append(ElementRange{next, 1});
            last = next;
        }
        // A head without links is still a match of one element: in
        // ValueWithParenthesesSequenceMatcher a lone number forms its own match.
        MatchGroups groups{MatchGroup{head.name, {ElementRange{i, 1}}}};
        if (!links.isEmpty()) {
            // Equal names merge the links into the head's group, so "value" lists head and links
            // left to right.
            if (link.name == head.name)
                groups.front().ranges.append(links);
            else
                groups.push_back(MatchGroup{link.name, std::move(links)});
        }
        // For 2, space, (3), (4): head 0, links 2 and 3, match {0, 4}, with "value" holding {0,
        // 1}, {2, 1}, {3, 1}.
        result.append(Match(ElementRange{i, last + 1 - i}, std::move(groups)));
        // Resuming after the last link means a link is never taken again as a head, which matters
        // where head and link are the same test.
        i = last + 1;
    }
    return result;
}

// One shared instance per matcher, built on first use; Parts keep references to it.
const SingleElementMatcher &decimalWithoutUnit()
{
    static const DecimalValueWithoutUnitMatcher matcher;
    return matcher;
}

const SingleElementMatcher &unitWithoutDecimal()
{
    static const UnitValueWithoutDecimalMatcher matcher;
    return matcher;
}

const SingleElementMatcher &decimalAttribute()
{
    static const ElementWithAttributeMatcher matcher(keys::decimal);
    return matcher;
}

const SingleElementMatcher &unitAttribute()
{
    static const ElementWithAttributeMatcher matcher(keys::unit);
    return matcher;
}

} // namespace

// The FinderMatcher runs the tree's search over the list; treeMatches() and the candidate methods
// below all go through it.
PatternTreeMatcher::PatternTreeMatcher(MatcherPtr tree)
    : m_matcher(std::make_shared<FinderMatcher>(std::move(tree)))
{
}

// `from` is ignored: callers get findMatches() over the whole list, which is the direct scan
// wherever a subclass overrides it.
MatchList PatternTreeMatcher::matchWithElements(const ElementList &elements, qsizetype) const
{
    return findMatches(elements);
}

CandidateList PatternTreeMatcher::candidatesByEnd(const ElementList &elements, qsizetype from,
                                                  MatchMemo &memo) const
{
    // Goes to the tree, not to findMatches(), whatever the subclass.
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

// The head is any decimal; each following value must also be prefixed by a bracket, with empty
// elements allowed before it.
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

// No findMatches() override, so its matches come from the tree search.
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

// Excludes dates that already carry a zone, which TimePrefixedByTimeZoneMatcher accepts.
TimeFollowedByTimeZoneMatcher::TimeFollowedByTimeZoneMatcher()
    : PatternTreeMatcher(seq({
          group(QStringLiteral("time"), allOf({attribute(keys::date), negation(attribute(keys::timeZone))})),
          repeat(empty()),
          group(QStringLiteral("timezone"), attribute(keys::timeZone)),
      }))
{
}

// Two alternatives: text, blank elements, then the function "time"; or the operator "in", then
// text with nothing between.
GeoNameSequenceMatcher::GeoNameSequenceMatcher()
    : PatternTreeMatcher(anyOf({
          seq({group(QStringLiteral("text"), text()), repeat(allOf({empty(), negation(text())})),
               leaf<FunctionMatcher>(QStringLiteral("time"))}),
          seq({leaf<OperationMatcher>(QStringLiteral("in")), group(QStringLiteral("text"), text())}),
      }))
{
}

// Tree search only; the operator part is optional and the expression takes one or more elements of
// any kind.
AssignmentSequenceMatcher::AssignmentSequenceMatcher(const reading::ReadingWords &words)
    : PatternTreeMatcher(seq({
          group(QStringLiteral("varnameparts"), repeat(leaf<PossibleVariableNamePartMatcher>(words))),
          atMostOnce(group(QStringLiteral("operation"), leaf<AssignmentOperationMatcher>(words))),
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

// The scans, pattern by pattern; each tree above says what it finds.

namespace {

// Returned by value; the names are statics because each Part holds them by reference.
std::array<Part, 2> decimalThenUnit()
{
    static const QString value = QStringLiteral("value");
    static const QString unit = QStringLiteral("unit");
    return {Part{decimalWithoutUnit(), value}, Part{unitWithoutDecimal(), unit}};
}

std::array<Part, 2> unitThenDecimal()
{
    static const QString unit = QStringLiteral("unit");
    static const QString value = QStringLiteral("value");
    return {Part{unitWithoutDecimal(), unit}, Part{decimalWithoutUnit(), value}};
}

} // namespace

MatchList DecimalFollowedByUnitMatcher::findMatches(const ElementList &elements) const
{
    return scanParts(elements, decimalThenUnit());
}

PartPairs DecimalFollowedByUnitMatcher::partPairs(const ElementList &elements) const
{
    return scanPairs(elements, decimalThenUnit());
}

MatchList UnitFollowedByDecimalMatcher::findMatches(const ElementList &elements) const
{
    return scanParts(elements, unitThenDecimal());
}

PartPairs UnitFollowedByDecimalMatcher::partPairs(const ElementList &elements) const
{
    return scanPairs(elements, unitThenDecimal());
}

MatchList ValueWithParenthesesSequenceMatcher::findMatches(const ElementList &elements) const
{
    static const QString value = QStringLiteral("value");
    static const ElementPrefixedByParenthesisMatcher bracketed;
    // The link adds the bracket-prefix test to the decimal test; the head needs only the decimal.
    return scanChains(elements, Part{decimalAttribute(), value}, Part{decimalAttribute(), value, &bracketed});
}

MatchList UnitAroundDecimalMatcher::findMatches(const ElementList &elements) const
{
    static const QString unit1 = QStringLiteral("unit1");
    static const QString decimal = QStringLiteral("decimal");
    static const QString unit2 = QStringLiteral("unit2");
    // N is given explicitly: it cannot be deduced from a braced list into std::array.
    return scanParts<3>(elements, {Part{unitWithoutDecimal(), unit1}, Part{decimalWithoutUnit(), decimal},
                                   Part{unitWithoutDecimal(), unit2}});
}

MatchList ConvertableValueSequenceMatcher::findMatches(const ElementList &elements) const
{
    static const QString value = QStringLiteral("value");
    // Decimal and unit must sit on the same element; used as both head and link, a run of
    // quantities forms one match.
    const Part quantity{decimalAttribute(), value, &unitAttribute()};
    return scanChains(elements, quantity, quantity);
}

MatchList TimePrefixedByTimeZoneMatcher::findMatches(const ElementList &elements) const
{
    static const QString timezone = QStringLiteral("timezone");
    static const QString time = QStringLiteral("time");
    static const ElementWithAttributeMatcher zoneAttribute(keys::timeZone);
    static const ElementWithAttributeMatcher dateAttribute(keys::date);
    // Any date counts as the time part, a date carrying its own zone included.
    return scanParts<2>(elements, {Part{zoneAttribute, timezone}, Part{dateAttribute, time}});
}

// Text before "time" (white space alone between) or after "in" (nothing between). Text has no
// attributes and the keywords have, so at most one of the two begins at an index.
MatchList GeoNameSequenceMatcher::findMatches(const ElementList &elements) const
{
    static const QString textName = QStringLiteral("text");
    static const EmptyValueMatcher text(true);
    static const EmptyValueMatcher empty(false);
    static const FunctionMatcher time(QStringLiteral("time"));
    static const OperationMatcher in(QStringLiteral("in"));
    MatchList result;
    qsizetype i = 0;
    // Each alternative needs at least two elements, so the last index never begins a match.
    while (i + 1 < elements.count()) {
        qsizetype place = -1;
        // The default end serves the "in" form: the operator and the text after it.
        qsizetype end = i + 2;
        if (text.matchesAt(elements, i)) {
            qsizetype keyword = i + 1;
            // Skips blank elements only; it stops at the first attributed element or non-blank
            // text, which must then be "time".
            while (keyword < elements.count() && empty.matchesAt(elements, keyword) &&
                   !text.matchesAt(elements, keyword))
                ++keyword;
            if (time.matchesAt(elements, keyword)) {
                place = i;
                // For Paris, space, time at 0: keyword is 2, the match is {0, 3} and "text" is at
                // 0.
                end = keyword + 1;
            }
        } else if (in.matchesAt(elements, i) && text.matchesAt(elements, i + 1)) {
            // For in, Paris: the match is {i, 2} and "text" is i + 1; a blank between them
            // prevents the match.
            place = i + 1;
        }
        if (place < 0) {
            ++i;
            continue;
        }
        result.append(Match(ElementRange{i, end - i}, {MatchGroup{textName, {ElementRange{place, 1}}}}));
        // Resumes after the match, so matches never overlap.
        i = end;
    }
    return result;
}

MatchList FunctionExpressionMatcher::findMatches(const ElementList &elements) const
{
    static const QString function = QStringLiteral("function");
    static const QString values = QStringLiteral("values");
    static const ElementWithAttributeMatcher functionAttribute(keys::fn);
    static const DecimalValueMatcher decimal;
    // Arguments use DecimalValueMatcher, as in the tree.
    return scanChains(elements, Part{functionAttribute, function}, Part{decimal, values});
}

} // namespace zalt
