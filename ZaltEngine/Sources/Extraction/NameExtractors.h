#pragma once

#include "Core/PhraseDetector.h"
#include "Extraction/Extractor.h"
#include "Extraction/FixedPhraseList.h"

#include <QStringList>
#include <QVarLengthArray>

#include <memory>
#include <optional>

namespace zalt {

class FunctionManager;
class Localizer;
class StringExtractor;
class UnitManager;

// The extractors that find the words of a line naming something the engine knows: units,
// functions, the assignment sign and words, and variables. Each piece's text is the matched
// stretch of the line, unchanged; priority 0. Only the variables extractor reads the context
// (and writes dependencies into it). Called on the evaluating thread, one line at a time.

// Unit phrases and symbols: "unit" with "unit" = the unit's identifier. Reads the manager on
// every call, so units registered later (currencies, scripts, crypto-currencies) are found.
class UnitExtractor final : public Extractor {
public:
    UnitExtractor(UnitManager &units, StringExtractor &stringExtractor)
        : m_units(units), m_stringExtractor(stringExtractor)
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    std::optional<Extraction> caretPowered(const Extraction &unit, const QString &string,
                                           Context &context) const;

    UnitManager &m_units;
    StringExtractor &m_stringExtractor;
};

// Function phrases: "fn" with "fn" = the function's identifier. Reads the manager on every
// call, so functions that scripts add are found.
class FunctionExtractor final : public Extractor {
public:
    FunctionExtractor(FunctionManager &functionManager, StringExtractor &stringExtractor)
        : m_functionManager(functionManager), m_stringExtractor(stringExtractor)
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    FunctionManager &m_functionManager;
    StringExtractor &m_stringExtractor;
};

// Every "=" anywhere (also inside "+="), then the assignment words ("assignment.variants" of
// the "Operations" table, base variants included) as whole words: "oprtr" with the assignment
// marker value. The words are fixed when the extractor is built; `localizer` is not kept.
class AssignmentExtractor final : public Extractor {
public:
    AssignmentExtractor(const Localizer &localizer, StringRangeDetector &stringRangeDetector,
                        StringExtractor &stringExtractor);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

    StringRangeDetector &stringRangeDetector() const { return m_stringRangeDetector; }
    const QStringList &phrases() const { return m_phrases.phrases(); }

private:
    StringRangeDetector &m_stringRangeDetector;
    StringExtractor &m_stringExtractor;
    FixedPhraseList m_phrases;
};

// The names of the line context's variables, as whole words (a name of several words whatever
// white space separates them in the line): "var" holding the variable's stored value, priority
// 0 and secondary priority 10, so that a variable beats a unit or function word of the same
// length. The stretch is looked up lower-cased, so only variables stored under lower-case names
// are read, in any capitalisation; hidden variables are not read. A stretch found that names no
// variable as written gives nothing and hides no name within it. Every occurrence records a
// dependency of the line on "var_" + name with the variable's current value.
class VariablesExtractor final : public Extractor {
public:
    explicit VariablesExtractor(StringExtractor &stringExtractor) : m_stringExtractor(stringExtractor) {}
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    // The detector for the variables last seen (their "var_" keys in the data's order), kept
    // while they stay the same or only gain names after them (the usual cases from one line
    // to the next); rebuilt otherwise.
    struct Names {
        QStringList keys;
        std::optional<PhraseDetector<QString>> detector;
        // The detector was made in the set-up's simplified word mode.
        bool simplifiedNames = false;
        // The data's keys when the detector was last brought up to date.
        Dictionary::KeysStamp stamp;
    };

    // A stretch the detector found, lower-cased, and the variable it names as written.
    struct NameFound {
        TextRange range;
        QString name;
        std::optional<Value> value;
    };
    // The stretches of `string` that name a variable as written, found as the detector finds
    // names (up to `maxWords` words each).
    QVarLengthArray<NameFound, 8> namesAsWritten(const QString &string, const Context &context,
                                                 qsizetype maxWords) const;

    StringExtractor &m_stringExtractor;
    Names m_names;
};

} // namespace zalt
