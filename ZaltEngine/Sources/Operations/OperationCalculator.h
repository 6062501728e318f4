#pragma once

#include "Reading/Operands.h"
#include "Reading/Totals.h"
#include "ZaltEngine/Context.h"

#include <QList>

#include <initializer_list>
#include <memory>
#include <optional>
#include <span>

namespace zalt {

class OperationCollection;
class OperatorCollection;
class UnitConverter;

// Reduces operands and operators to one value by priority: repeatedly the leftmost operator
// of the highest priority ("opPriority" when an operator value carries one) combines its two
// operands through the first of its candidate operations that applies. A conversion ("in"
// followed by a unit, a zone or a numeral system) takes everything on its left: that part is
// reduced first, converted, and the rest goes on with the converted value.
//
// Two operands meet only as the rules of reading allow (reading::refusalToMeet(): counts of
// things, digits lost). A sequence that cannot be reduced gives a refusal (Refusal.h) that says
// why: an operand that is one, two operands that may not meet or that no candidate combines, an
// operation whose number failed (a division by zero). Stateless.
class OperationCalculator {
public:
    // None is owned; all must outlive the calculator. The unit converter tells currencies.
    OperationCalculator(OperatorCollection &operatorCollection, OperationCollection &operationCollection,
                        const UnitConverter &unitConverter);

    // Operand i is the left operand of operator i. The result, or the refusal of a sequence
    // that cannot be reduced; empty only when there are no values or too few operators.
    //
    // `forms`, one per value when given, brings the rules of the written line: a unit written
    // after a fraction of two plain numbers belongs to the fraction ("3/4 cup" is 0.75 cup), and
    // a number followed by unread text is never given a unit ("5 apples in kg").
    std::optional<Value> calculate(QList<Value> values, QList<Value> operations, Context &context,
                                   QList<reading::OperandForm> forms = {}) const;
    // The same for values and operators written in place ("{total, value}, {plus}"), which
    // then cost no list of their own.
    std::optional<Value> calculate(std::initializer_list<Value> values,
                                   std::initializer_list<Value> operations, Context &context) const;
    // The same over arrays the caller owns: one operation fewer than values, and one form per
    // value (else a refusal of operands missing). The values and forms are worked on in place
    // and left unspecified.
    Value reduce(std::span<Value> values, std::span<const Value> operations,
                 std::span<reading::OperandForm> forms, Context &context) const;

    // The total of lines `total` with the value of line `line` (counted from 1) added, as the
    // grand total and the aggregates add lines: of one kind only (reading::addsToTotalOfKind());
    // a value of another kind, or one the addition cannot take for its kind, gives the refusal
    // that names the line (reading::totalOfTwoKinds()). A refusal, in the total or the value,
    // passes on as it is, and so does another failed addition ("no exchange rate").
    Value addToTotal(const Value &total, const Value &value, qsizetype line, Context &context) const;

private:
    // `id` is the operation's "operation" string, or null.
    qint64 priorityOf(const Value &operation, const QString *id, bool *known) const;

    OperatorCollection &m_operatorCollection;
    OperationCollection &m_operationCollection;
    const UnitConverter &m_unitConverter;
};

} // namespace zalt
