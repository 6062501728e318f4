#pragma once

#include "Platform/Decimal.h"

#include <QString>

#include <memory>
#include <optional>

namespace zalt {

class DecimalParser;

// Reads a number written in scientific notation ("1.5e3", "2E-4") into a decimal. The
// mantissa and the exponent are each read by the decimal parser, so the mantissa follows the
// user's locale. Used on the evaluating thread.
class ScientificParser {
public:
    // `decimalParser` is not owned and must outlive the scientific parser.
    explicit ScientificParser(DecimalParser &decimalParser) : m_decimalParser(decimalParser) {}

    DecimalParser &decimalParser() const { return m_decimalParser; }

    // mantissa × 10^exponent, to nearest at 38 significant digits (NaN when that leaves the
    // range, above or below). Empty when the text does not hold exactly one "e" (either case), when either
    // part is not a number, or when the whole exponent's magnitude is 32767 or more.
    std::optional<platform::Decimal> decimalNumberFromString(const QString &string) const;

private:
    DecimalParser &m_decimalParser;
};

} // namespace zalt
