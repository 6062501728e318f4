#pragma once

#include "Functions/Function.h"
#include "ZaltEngine/ValuesList.h"

#include <memory>

namespace zalt {

class OperationCalculator;

// The functions over the lines above: they ignore their arguments (numbers after the word are
// consumed by the call but play no part) and read what the document run keeps in the line's
// context: "prev_results", the values of every earlier line in document order (an empty value
// for a line without one), and "prev_result", the value of the line directly above.
//
// The block they work on is the run: the values at the end of "prev_results" back to, not
// including, the nearest empty value, so a blank line (or a header, label or comment line)
// starts a new block. Any value with attributes, a refusal or a date included, belongs to it:
// a block that holds a refused line gives Refusal::RefusedLineAbove (reading::readsRefusedLine()),
// and so does "prev" right below one.
//
// Before anything else each records a dependency on "prev_results" (an empty value when the
// context has none), so that a cached result of the same line text is only reused while the
// lines above are the same.

// The sum of the run ending "prev_results", kept from one call to the next: the next line of
// the block adds only the values that came since, so n aggregate lines below n values cost
// O(n) additions, not O(n²). The lines are added from left to right as the grand total adds
// them (OperationCalculator::addToTotal(): of one kind, else a refusal naming the line that
// differs); a kept sum is only taken up when making it recorded no dependency (plain numbers),
// since its additions read nothing else then.
class BlockTotal {
public:
    explicit BlockTotal(OperationCalculator &operationCalculator) : m_operationCalculator(operationCalculator)
    {
    }
    // The run's length (0: no run) and its sum, or the refusal of a run that holds a refused line
    // or values that do not add up; empty when there is no run.
    std::pair<qsizetype, std::optional<Value>> sum(Context &context);

private:
    OperationCalculator &m_operationCalculator;
    // The kept sum: of the values [m_start, m_end) of m_list's store (m_start the first of its
    // run), when m_kept.
    bool m_kept = false;
    ValuesList m_list;
    qsizetype m_start = 0;
    qsizetype m_end = 0;
    std::optional<Value> m_sum;
    // Whether the kept run holds a refused line.
    bool m_refusedLine = false;
};

// The run added up with the operation calculator ("+" between neighbours, with its unit
// handling); empty on the first line and after an empty line.
class SumToken final : public Function {
public:
    // `operationCalculator` is the calculator's own; required.
    SumToken(OperationCalculator &operationCalculator, QString id, QStringList phrases);
    OperationCalculator &operationCalculator() const { return m_operationCalculator; }
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
    bool readsLinesAbove() const override { return true; }

private:
    OperationCalculator &m_operationCalculator;
    BlockTotal m_total;
};

// The sum of the run divided by its length ("/"), under the same conditions as SumToken.
class AvgToken final : public Function {
public:
    // `operationCalculator` is the calculator's own; required.
    AvgToken(OperationCalculator &operationCalculator, QString id, QStringList phrases);
    OperationCalculator &operationCalculator() const { return m_operationCalculator; }
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
    bool readsLinesAbove() const override { return true; }

private:
    OperationCalculator &m_operationCalculator;
    BlockTotal m_total;
};

// The value of the line directly above, unchanged (the empty value after a line without one;
// Refusal::RefusedLineAbove after a refused one); empty on the first line.
class PrevToken final : public Function {
public:
    using Function::Function;
    std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override;
    std::optional<int> argumentCount() const override { return 0; }
    bool readsLinesAbove() const override { return true; }
};

} // namespace zalt
