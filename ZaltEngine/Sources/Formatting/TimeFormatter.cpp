/*
 * Splits a time amount into counts of its unit and of each smaller unit through TimeDecomposer,
 * has the decimal formatter write each count with its own unit, and joins the texts with spaces.
 * The short text is the decimal formatter's short text for the whole value.
 */
#include "Formatting/TimeFormatter.h"

#include "Dates/TimeDecomposer.h"
#include "Formatting/DecimalUnitValueFormatter.h"
#include "ZaltEngine/IsEquatable.h"

namespace zalt {

std::optional<FormattedValue> TimeFormatter::format(const Value &value, Context &context)
{
    const Decimal *amount = value.decimal();
    const QString *unitName = value.unit();
    if (!amount || !unitName)
        return std::nullopt;
    const std::optional<TimeDecomposerUnit> unit = timeDecomposerUnit(*unitName);
    if (!unit)
        return std::nullopt;

    const DecomposedTime parts = TimeDecomposer::decompose(*amount, *unit);
    // Less than the second the parts count in ("0.001 s in min") is no zero: the amount shows
    // whole, as any value too small for its precision does.
    bool allZero = true;
    // Walks from the amount's unit down through smaller() and stops at the first non-zero count:
    // for "0.001 s in min" the minutes and the seconds are both zero.
    for (std::optional<TimeDecomposerUnit> current = unit; current && allZero; current = smaller(*current))
        allZero = parts[*current].isZero();
    if (allZero && !amount->isZero())
        return m_decimalFormatter.format(value, context);

    QStringList texts;
    for (std::optional<TimeDecomposerUnit> current = unit; current; current = smaller(*current)) {
        const Decimal &count = parts[*current];
        // The first part, the amount's own unit, is written even when it is zero; zero counts
        // after it are left out.
        if (count.isZero() && !texts.isEmpty())
            continue;
        const Value part = Value::fromDecimal(count).with(IsEquatable(unitId(*current)), keys::unit);
        // A part that the decimal formatter declines, or that has no regular text, is left out.
        if (const std::optional<FormattedValue> formatted = m_decimalFormatter.format(part, context)) {
            if (formatted->regular())
                texts.append(*formatted->regular());
        }
    }
    std::optional<QString> shortText;
    // When the whole value cannot be formatted, the result has no short text.
    if (const std::optional<FormattedValue> whole = m_decimalFormatter.format(value, context))
        shortText = whole->shortForm();
    return FormattedValue(texts.join(u' '), shortText);
}

} // namespace zalt
