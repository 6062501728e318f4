#pragma once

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

// What the text of an operand says beyond its value. Only a line's operator sequence knows
// it; the other callers combine values alone and pass no forms.
struct OperandForm {
    // A number with its unit written after it ("4 kg", not "$4" or "(4 kg)").
    bool unitAfterNumber = false;
    // Text right after a number that nothing understood ("5 apples", "5'11\""), or a second
    // value that the operand's value leaves out ("2 1").
    bool unreadText = false;
};

// Reduces operands and operators to one value by priority: repeatedly the leftmost operator
// of the highest priority ("opPriority" when an operator value carries one) combines its two
// operands through the first of its candidate operations that applies. A conversion ("in"
// followed by a unit, a zone or a numeral system) takes everything on its left: that part is
// reduced first, converted, and the rest goes on with the converted value.
//
// A number that is not bare meets no quantity with a unit (a percentage is a rate, not such a
// quantity), whatever the operator: a quotient that lost its units (keys::lostUnits; two of
// them only when they lost the same units), and, where forms are given, a number followed by
// unread text ("5 apples"). A count of things times a price, or a price shared among them, is
// money: "3 people * $20" is $60 and "$60 / 3 people" $20. Stateless.
class OperationCalculator {
public:
    // None is owned; all must outlive the calculator. The unit converter tells currencies.
    OperationCalculator(OperatorCollection &operatorCollection, OperationCollection &operationCollection,
                        const UnitConverter &unitConverter);

    // Operand i is the left operand of operator i. Empty when there are no values, too few
    // operators, or two operands with attributes that no candidate combines. A NaN operand
    // makes the result a value holding only the NaN decimal.
    //
    // `forms`, one per value when given, brings two rules of the written line: a unit written
    // after a fraction of two plain numbers belongs to the fraction ("3/4 cup" is 0.75 cup;
    // "2 1/2 cups", whose numerator is not read, has no result), and a number followed by
    // unread text is never given a unit ("5 apples in kg" and "735 km / 95 kph" have no result).
    std::optional<Value> calculate(QList<Value> values, QList<Value> operations, Context &context,
                                   QList<OperandForm> forms = {}) const;
    // The same for values and operators written in place ("{total, value}, {plus}"), which
    // then cost no list of their own.
    std::optional<Value> calculate(std::initializer_list<Value> values,
                                   std::initializer_list<Value> operations, Context &context) const;
    // The same over arrays the caller owns: one operation fewer than values, and one form per
    // value. The values and forms are worked on in place and left unspecified.
    std::optional<Value> reduce(std::span<Value> values, std::span<const Value> operations,
                                std::span<OperandForm> forms, Context &context) const;

private:
    // `id` is the operation's "operation" string, or null.
    qint64 priorityOf(const Value &operation, const QString *id, bool *known) const;

    // Whether `lhs` and `rhs`, written as `leftForm` and `rightForm`, may meet under the
    // operator `id` (see the class comment).
    bool mayMeet(const QString *id, const Value &lhs, OperandForm leftForm, const Value &rhs,
                 OperandForm rightForm) const;

    OperatorCollection &m_operatorCollection;
    OperationCollection &m_operationCollection;
    const UnitConverter &m_unitConverter;
};

} // namespace zalt
