/*
 * Implements the leaves of the pattern matcher: SingleElementMatcher turns one predicate into its
 * three matching entry points, each giving a one-element range at `from` or nothing, and each
 * subclass supplies only test() over the element's value attributes or its text pieces. The text
 * tests walk the attributed pieces directly instead of joining them, except where the
 * multiplication-letter check needs the whole text.
 */
#include "Evaluation/ElementMatchers.h"

#include "Reading/LineElements.h"
#include "Reading/ReadingWords.h"
#include "ZaltEngine/StringUtilities.h"

namespace zalt {

namespace {

// Whether the element's text holds something besides white space and line ends, without
// joining its pieces.
bool hasContent(const Element &element)
{
    // An element with no pieces, or only empty or white-space pieces, gives false.
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        for (const QChar c : piece.text()) {
            if (!isWhitespaceOrNewline(c.unicode()))
                return true;
        }
    }
    return false;
}

// The first character of the trimmed text, or 0 when the text is blank.
char16_t firstContentCharacter(const Element &element)
{
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        for (const QChar c : piece.text()) {
            if (!isWhitespaceOrNewline(c.unicode()))
                return c.unicode();
        }
    }
    return 0;
}

// Whether the element's text is a multiplication letter ("x").
bool isMultiplicationLetter(const Element &element, const reading::ReadingWords &words)
{
    // The check is on the text of all pieces joined, not on any one piece.
    return words.isMultiplicationLetter(element.attributedText().compoundString());
}

bool stringEquals(const QString *actual, const QString &expected)
{
    // A missing string never equals, whatever `expected` is.
    return actual && canonicallyEqual(*actual, expected);
}

} // namespace

bool SingleElementMatcher::matchesAt(const ElementList &elements, qsizetype from) const
{
    // The bounds are checked before at(), so a negative or past-the-end index is no match rather
    // than an access out of range.
    return from >= 0 && from < elements.count() && test(elements.at(from));
}

MatchList SingleElementMatcher::matchWithElements(const ElementList &elements, qsizetype from) const
{
    if (!matchesAt(elements, from))
        return {};
    // The match covers only the element and names no sub-ranges.
    return {Match(ElementRange{from, 1}, {})};
}

CandidateList SingleElementMatcher::candidatesByEnd(const ElementList &elements, qsizetype from,
                                                    MatchMemo &) const
{
    if (!matchesAt(elements, from))
        return {};
    // The only candidate ends at from + 1, the index just past the element.
    return {MatchCandidate{ElementRange{from, 1}, {}, from + 1}};
}

std::optional<MatchCandidate> SingleElementMatcher::longest(const ElementList &elements, qsizetype from,
                                                            MatchMemo &) const
{
    if (!matchesAt(elements, from))
        return std::nullopt;
    // One element is the only match there can be, so the longest is that same candidate.
    return MatchCandidate{ElementRange{from, 1}, {}, from + 1};
}

bool EmptyValueMatcher::test(const Element &element) const
{
    // Without the flag any value-less element passes, blank or not; with it, one holding only
    // spaces or line ends fails.
    return element.value().isEmpty() && (!m_nonEmptyContentRequired || hasContent(element));
}

bool AnyElementMatcher::test(const Element &) const
{
    return true;
}

bool ElementWithAttributeMatcher::test(const Element &element) const
{
    return element.value().hasAttribute(m_attribute);
}

bool ElementOfTypeMatcher::test(const Element &element) const
{
    // Compared canonically rather than character by character; a missing "type" string fails.
    return stringEquals(element.value().string(keys::type), m_type);
}

bool DecimalValueMatcher::test(const Element &element) const
{
    // Any decimal passes, with or without a unit.
    return element.value().decimal() != nullptr;
}

bool DecimalValueWithoutUnitMatcher::test(const Element &element) const
{
    return element.value().decimal() && !element.value().unit();
}

bool UnitValueWithoutDecimalMatcher::test(const Element &element) const
{
    // A date carries the unit "date", which is no unit a number beside it could take.
    const Value &value = element.value();
    return value.unit() && !value.decimal() && !value.hasAttribute(keys::date);
}

bool OperationMatcher::test(const Element &element) const
{
    const QString *operation = element.value().string(keys::operation);
    // Without an operation id, any operator passes.
    return operation && (!m_operationId || canonicallyEqual(*operation, *m_operationId));
}

bool AssignmentOperationMatcher::test(const Element &element) const
{
    // Tested on the text, so an "x" read as the multiplication operator is excluded even though it
    // carries an operation.
    return element.value().hasAttribute(keys::operation) && !isMultiplicationLetter(element, m_words);
}

bool PossibleVariableNamePartMatcher::test(const Element &element) const
{
    // Accepted before the pieces are looked at, since its piece is typed as an operator and would
    // fail the loop below.
    if (isMultiplicationLetter(element, m_words))
        return true;
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        // Untyped pieces pass; one typed piece of any other type rejects the whole element, and an
        // element without pieces passes.
        if (piece.type() && !reading::isPieceOfType(piece, AttributedText::numberAttributeName) &&
            !reading::isPieceOfType(piece, AttributedText::unitAttributeName) &&
            !reading::isPieceOfType(piece, AttributedText::variableAttributeName) &&
            !reading::isPieceOfType(piece, AttributedText::functionAttributeName))
            return false;
    }
    return true;
}

bool SomeTextMatcher::test(const Element &element) const
{
    // The same test as EmptyValueMatcher with non-blank content required.
    return element.value().isEmpty() && hasContent(element);
}

bool FunctionMatcher::test(const Element &element) const
{
    const QString *function = element.value().string(keys::fn);
    // Without a function name, any function piece passes.
    return function && (!m_functionName || canonicallyEqual(*function, *m_functionName));
}

bool ElementPrefixedByParenthesisMatcher::test(const Element &element) const
{
    // Leading white space is skipped; a blank text gives 0, which never equals "(".
    return firstContentCharacter(element) == u'(';
}

} // namespace zalt
