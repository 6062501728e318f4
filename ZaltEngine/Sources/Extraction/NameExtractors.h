#pragma once

#include "Core/PhraseDetector.h"
#include "Extraction/Extractor.h"
#include "Extraction/FixedPhraseList.h"

#include <QStringList>
#include <QVarLengthArray>

#include <bitset>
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

// The names of the line context's variables as written in the line, lower-cased (so only
// variables stored under lower-case names are read, in any capitalisation): from each word the
// longest run of up to kMaxNameWords words that names one, then on after it. Each is "var"
// holding the variable's stored value, priority 0 and secondary priority 10, so that a variable
// beats a unit or function word of the same length; hidden variables are not read. Every
// occurrence records a dependency of the line on "var_" + name with the variable's current value.
class VariablesExtractor final : public Extractor {
public:
    // The longest name, in words, that is looked for.
    static constexpr qsizetype kMaxNameWords = PhraseDetector<int>::kDefaultMaxWordsLookup;

    explicit VariablesExtractor(StringExtractor &stringExtractor) : m_stringExtractor(stringExtractor) {}
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    // What the names of the data's variables ("var_" keys holding a value) have in common, so that
    // most runs of a line are known to name none without a look-up: the longest key, and the
    // characters the names start with (ASCII by code, all others as one).
    struct Names {
        qsizetype longestKey = 0;
        std::bitset<129> starts;
        bool mayStartWith(QChar lowered) const { return starts[std::min<size_t>(lowered.unicode(), 128)]; }
    };
    // The names of `data`: brought up to date by the keys added since the data last seen, while it
    // only gains keys (from one line to the next of a run); found again otherwise.
    const Names &names(const Dictionary &data);

    StringExtractor &m_stringExtractor;
    Dictionary::KeysStamp m_stamp;
    Names m_names;
};

} // namespace zalt
