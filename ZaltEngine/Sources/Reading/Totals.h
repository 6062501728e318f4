#pragma once

// The rules of reading for the lines above and the totals of lines:
// - a line that restates the lines above: restatesLinesAbove(); what the grand total adds:
//   addsToGrandTotal(); a block with a refused line: readsRefusedLine();
// - a total of one kind: addsToTotalOfKind(), totalOfTwoKinds(); a quotient of two kinds:
//   quotientOfKinds().
// READING.md: the step "Totals" of the order of reading, and the catalogue's rows that name
// these functions.

#include "Reading/LineElements.h"
#include "ZaltEngine/ElementList.h"
#include "ZaltEngine/ValuesList.h"

namespace zalt {

class UnitConverter;

namespace reading {

// ---- The lines above ------------------------------------------------------------------------

// A line that repeats lines above ("sum", "avg in EUR") is an aggregate word, per
// `readsLinesAbove` (the function table's aggregates), and nothing else that carries a value,
// but for a conversion of its result; text, labels and comments around it do not count. Its
// result is not added to the grand total again. LineReading.GrandTotal.
template <typename ReadsLinesAbove>
bool restatesLinesAbove(const ElementList &elements, const ReadsLinesAbove &readsLinesAbove);

// A line adds its value to the grand total when it is an amount: a number that is no
// percentage (a rate) on a line that does not restate lines above. Dates, units or zones alone
// and refusals are left out, each in the same way. LineReading.GrandTotal.
bool addsToGrandTotal(const Value &value, bool restatesLines);

// A line that reads the lines above ("sum", "avg", "prev") gives nothing when one it reads gave
// nothing, a refusal: a total that silently left a line out would look right
// (Refusal::RefusedLineAbove). An empty line, a comment or a label ends the block instead.
// Whether one of `values` [from, to) is such a line. LineReading.LinesAbove.
bool readsRefusedLine(const ValuesList &values, qsizetype from, qsizetype to);

// ---- Totals of lines --------------------------------------------------------------------------

// A total of lines (the grand total, "sum", "avg") gives a unit of measure only when every value
// it adds has that kind: plain numbers beside money are money ("Rent $1200", "Food 300" total
// $1,500), but plain numbers beside a length, a weight or a duration are amounts of two kinds,
// which give no total rather than one in a unit most of them lack ("Rent 1200", "Trip 120 mi").
// Whether `value` may be added to `total`, the total of the lines before it; quantities of two
// kinds that do not convert are left to the addition, which fails. LineReading.TotalsOfOneKind.
bool addsToTotalOfKind(const Value &total, const Value &value, const UnitConverter &units);
// The refusal of a total that cannot take the value of line `line` (counted from 1): it names the
// line, its kind and the kind of the total so far ("line 5 (a length) does not add to plain numbers";
// Refusal::TotalOfTwoKinds). LineReading.TotalsOfOneKind.
Value totalOfTwoKinds(qsizetype line, const Value &total, const Value &value, const UnitConverter &units);

// A quotient of two kinds of quantity is a kind of its own ("9000 km / 705 min" is a speed, "10
// kg / 2 m" a weight per length), which no unit of the engine measures: it gives nothing, never
// the bare ratio of the numbers with the units dropped (Refusal::QuotientOfKinds, naming both
// kinds: "a length per time is no unit the engine has"). A price over a quantity is a price per
// unit and stays money ("$100 / 4 h" is $25), and an area or a volume over a length is a length
// or an area: DecimalDivisionOperation reads those first. LineReading.QuotientsOfKinds.
Value quotientOfKinds(const Value &dividend, const Value &divisor, const UnitConverter &units);

template <typename ReadsLinesAbove>
bool restatesLinesAbove(const ElementList &elements, const ReadsLinesAbove &readsLinesAbove)
{
    enum { Start, Aggregate, Conversion, Target } state = Start;
    for (const Element &element : elements) {
        const Value &value = element.value();
        if (value.isEmpty())
            continue;
        const QString *function = value.string(keys::fn);
        if (state == Start && function && readsLinesAbove(*function))
            state = Aggregate;
        else if (state == Aggregate && isOperator(value, u"in"))
            state = Conversion;
        else if (state == Conversion && !value.decimal() && (value.unit() || value.string(keys::nsystem)))
            state = Target;
        else
            return false;
    }
    return state == Aggregate || state == Target;
}

} // namespace reading

} // namespace zalt
