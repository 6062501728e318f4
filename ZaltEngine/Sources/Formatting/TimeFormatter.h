#pragma once

#include "Formatting/ValueFormatter.h"

#include <memory>

namespace zalt {

class DecimalUnitValueFormatter;

// Shows an amount in one of the seven time units ("second" ... "year") as its parts from that
// unit down to seconds, each written by the decimal formatter with its own unit ("1 h 30 min");
// the amount's own unit always shows, zero counts of smaller units do not. The short text is the
// decimal formatter's short text of the whole amount. An amount that is not zero but has no
// whole second in it shows whole, as the decimal formatter shows it. Nothing for any other value (a prefixed
// second such as a millisecond included). Like the decimal formatter, it records the context's
// dependency on "precision". Used under the engine-wide lock.
class TimeFormatter final : public ValueFormatter {
public:
    explicit TimeFormatter(DecimalUnitValueFormatter &decimalFormatter) : m_decimalFormatter(decimalFormatter)
    {
    }

    DecimalUnitValueFormatter &decimalFormatter() const { return m_decimalFormatter; }

    std::optional<FormattedValue> format(const Value &value, Context &context) override;

private:
    DecimalUnitValueFormatter &m_decimalFormatter;
};

} // namespace zalt
