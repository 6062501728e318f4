#pragma once

#include "Extraction/Extractor.h"

namespace zalt {

class UnitManager;

// A word joined by a hyphen ("X-ray", "E-bike", "5-star", "C++"; reading::hyphenJoinedWords()) is one
// plain piece: priority 15, above the operator symbols and the literals, so that none of its
// parts is read as a minus, a constant, an operator word, a number or a unit. The names it asks
// about are the line context's variables and constants. Stateless.
class JoinedWordExtractor final : public Extractor {
public:
    // The manager's units are values beside a slash ("km/h"); it must outlive the extractor.
    explicit JoinedWordExtractor(const UnitManager &units) : m_units(units) {}
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return units.has(u'-') || units.has(u'+') || units.has(u'&') || units.has(u'/') || units.hasOther();
    }

private:
    const UnitManager &m_units;
};

} // namespace zalt
