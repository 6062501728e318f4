#pragma once

#include "Extraction/Extractor.h"

namespace zalt {

class FunctionManager;
class ScaleManager;
class UnitManager;

// A word joined by a hyphen ("X-ray", "E-bike", "5-star", "C++"; reading::hyphenJoinedWords()) is one
// plain piece: priority 15, above the operator symbols and the literals, so that none of its
// parts is read as a minus, a constant, an operator word, a number or a unit. The names it asks
// about are the line context's variables and constants, the units and the functions. Stateless.
class JoinedWordExtractor final : public Extractor {
public:
    // The managers' units, functions and scales are values beside a mark ("km/h", "3+sqrt 16",
    // "1.2 crore-20 lakh"); they must outlive the extractor.
    JoinedWordExtractor(const UnitManager &units, const FunctionManager &functions,
                        const ScaleManager &scales)
        : m_units(units), m_functions(functions), m_scales(scales)
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return units.has(u'-') || units.has(u'+') || units.has(u'&') || units.has(u'/') || units.hasOther();
    }

private:
    const UnitManager &m_units;
    const FunctionManager &m_functions;
    const ScaleManager &m_scales;
};

} // namespace zalt
