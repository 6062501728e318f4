#pragma once

#include "Evaluation/Match.h"

#include <optional>

namespace zalt {

namespace reading {
class ReadingWords;
}

// The leaves of every pattern: each tests the one element at `from` and gives a match covering
// exactly that element, or nothing. An index at or beyond the end of the list (or negative)
// never matches. "Text" below is the element's compound string; "trimmed" drops white space and
// line ends at both ends.
class SingleElementMatcher : public Matcher {
public:
    MatchList matchWithElements(const ElementList &elements, qsizetype from) const final;
    CandidateList candidatesByEnd(const ElementList &elements, qsizetype from, MatchMemo &memo) const final;
    std::optional<MatchCandidate> longest(const ElementList &elements, qsizetype from,
                                          MatchMemo &memo) const final;

    // Whether the element at `from` exists and passes.
    bool matchesAt(const ElementList &elements, qsizetype from) const;

protected:
    virtual bool test(const Element &element) const = 0;
};

// A value without attributes; with `nonEmptyContentRequired`, also a text that is not blank.
class EmptyValueMatcher final : public SingleElementMatcher {
public:
    explicit EmptyValueMatcher(bool nonEmptyContentRequired = false)
        : m_nonEmptyContentRequired(nonEmptyContentRequired)
    {
    }
    bool nonEmptyContentRequired() const { return m_nonEmptyContentRequired; }

protected:
    bool test(const Element &element) const override;

private:
    bool m_nonEmptyContentRequired;
};

// Any element.
class AnyElementMatcher final : public SingleElementMatcher {
protected:
    bool test(const Element &element) const override;
};

// A value with an attribute under `attribute`, of any kind.
class ElementWithAttributeMatcher final : public SingleElementMatcher {
public:
    explicit ElementWithAttributeMatcher(QString attribute) : m_attribute(std::move(attribute)) {}
    const QString &attribute() const { return m_attribute; }

protected:
    bool test(const Element &element) const override;

private:
    QString m_attribute;
};

// A value whose "type" attribute is the string `type`.
class ElementOfTypeMatcher final : public SingleElementMatcher {
public:
    explicit ElementOfTypeMatcher(QString type) : m_type(std::move(type)) {}
    const QString &type() const { return m_type; }

protected:
    bool test(const Element &element) const override;

private:
    QString m_type;
};

// A value with a decimal number under "decimal".
class DecimalValueMatcher final : public SingleElementMatcher {
protected:
    bool test(const Element &element) const override;
};

// A decimal number without a unit string.
class DecimalValueWithoutUnitMatcher final : public SingleElementMatcher {
protected:
    bool test(const Element &element) const override;
};

// A unit string without a decimal number, and no date.
class UnitValueWithoutDecimalMatcher final : public SingleElementMatcher {
protected:
    bool test(const Element &element) const override;
};

// An operator: a string under "operation", equal to `operationId` when one is given.
class OperationMatcher final : public SingleElementMatcher {
public:
    explicit OperationMatcher(std::optional<QString> operationId = std::nullopt)
        : m_operationId(std::move(operationId))
    {
    }
    const std::optional<QString> &operationId() const { return m_operationId; }

protected:
    bool test(const Element &element) const override;

private:
    std::optional<QString> m_operationId;
};

// An operator that may come before an assignment sign: any "operation" attribute, except a
// multiplication letter of `words` (which multiplies only between operands). `words` must
// outlive the matcher.
class AssignmentOperationMatcher final : public SingleElementMatcher {
public:
    explicit AssignmentOperationMatcher(const reading::ReadingWords &words) : m_words(words) {}

protected:
    bool test(const Element &element) const override;

private:
    const reading::ReadingWords &m_words;
};

// A piece that may belong to a variable's name: a multiplication letter of `words` (in either
// case, although it is extracted as an operator: "x = 5"), or text whose typed pieces are only
// numbers, units, variables and functions (untyped text included). `words` must outlive the
// matcher.
class PossibleVariableNamePartMatcher final : public SingleElementMatcher {
public:
    explicit PossibleVariableNamePartMatcher(const reading::ReadingWords &words) : m_words(words) {}

protected:
    bool test(const Element &element) const override;

private:
    const reading::ReadingWords &m_words;
};

// A value without attributes whose text is not blank.
class SomeTextMatcher final : public SingleElementMatcher {
protected:
    bool test(const Element &element) const override;
};

// A function piece: a string under "fn", equal to `functionName` when one is given.
class FunctionMatcher final : public SingleElementMatcher {
public:
    explicit FunctionMatcher(std::optional<QString> functionName = std::nullopt)
        : m_functionName(std::move(functionName))
    {
    }
    const std::optional<QString> &functionName() const { return m_functionName; }

protected:
    bool test(const Element &element) const override;

private:
    std::optional<QString> m_functionName;
};

// An element whose trimmed text begins with "(" (a bracket group after evaluation).
class ElementPrefixedByParenthesisMatcher final : public SingleElementMatcher {
protected:
    bool test(const Element &element) const override;
};

} // namespace zalt
