#pragma once

#include "Extraction/Extractor.h"

namespace zalt {

class FunctionManager;
class OperatorCollection;
class UnitConverter;
class UnitManager;
namespace reading {
class ReadingWords;
}

// A word whose letters have digits written against them ("Q3", "v2", "IPv4", "AA100", "B12",
// "mp3", "H2O") is a name, not a number beside a letter: a plain piece over the whole word,
// priority 1, so that neither its digits nor its letters are read apart. Left to the others:
// a word the tables know whole (the unit "m3", a variable "x1"), letters that are written
// before a number (a currency written as money, "USD100"; a function "log2 8", an operator "mod3", the
// multiplication letter of "x2") and a variable's name ("e5": e and 5, which stand side by side). Only
// letters that start a word count: "5km2", "0x1F" and "3x4" start with a digit. The managers outlive the
// extractor.
class WordWithDigitsExtractor final : public Extractor {
public:
    WordWithDigitsExtractor(const UnitManager &unitManager, const UnitConverter &unitConverter,
                            const FunctionManager &functionManager, OperatorCollection &operatorCollection,
                            const reading::ReadingWords &words)
        : m_unitManager(unitManager), m_unitConverter(unitConverter), m_functionManager(functionManager),
          m_operatorCollection(operatorCollection), m_words(words)
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return units.hasAsciiDigit() || units.hasOther();
    }

private:
    // Whether `letters`, written against digits, still read as a word of their own.
    bool standsBeforeNumber(const QString &letters) const;

    const UnitManager &m_unitManager;
    const UnitConverter &m_unitConverter;
    const FunctionManager &m_functionManager;
    OperatorCollection &m_operatorCollection;
    const reading::ReadingWords &m_words;
};

} // namespace zalt
