#pragma once

#include "Extraction/Extractor.h"
#include "Extraction/FixedPhraseList.h"
#include "Reading/Numbers.h"
#include "Reading/ReadingWords.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <bitset>
#include <memory>

namespace zalt {

class FunctionManager;
class Localizer;
class Operator;
class OperatorCollection;
class ScaleManager;
class StringExtractor;

// The extractors that find the structure of a line: comments, headers, labels, brackets,
// the percent sign, operators and scale words. Each piece's text is the matched stretch of
// the line, unchanged; every element gets a value of its own. None reads the context or keeps
// state between calls (beyond a fixed phrase list, registered on first use); the shared
// components are owned by the calculator. The fixed shapes (comments, headers, labels,
// brackets, "%", literal operator symbols) are found by the scanners of LiteralScanner.h.

// A stretch from a double quotation mark to the next one, both included: "cmnt", priority 1000.
class QuotedCommentExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u'"'); }
};

// From the first "//" to the end of the line: "cmnt", priority 1000.
class SlashCommentExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u'/'); }
};

// From the first "#" to the end of the line, with the white space just before it: "hdr",
// priority 1000.
class HeaderExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u'#'); }
};

// From the start of the line up to and including its last ":": "lbl", priority 20.
class LabelExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u':'); }
};

// Each "(" and ")": "prnth" with "parenthesis" = the bracket, priority 0.
class ParenthesesExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u'(') || units.has(u')'); }
};

// Each "%": "unit" with "unit" = "percent", priority 0.
class PercentageSymbolExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u'%'); }
};

// A run of "!" not before "=" that ends no sentence (reading::endsSentence(): "5!", "4 !",
// "sqrt! 16"; not "Wow! 50" nor "5!= 3"): "oprtrsmb" with "postfix" = "fact", priority 0. The
// run is one piece, so that "5!!" is not read as a factorial. The words it asks about are the
// context's variables and the manager's functions, which must outlive the extractor.
class FactorialSignExtractor final : public Extractor {
public:
    explicit FactorialSignExtractor(const FunctionManager &functionManager)
        : m_functionManager(functionManager)
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u'!'); }

private:
    const FunctionManager &m_functionManager;
};

// A power written after a value: superscript digits with an optional superscript sign ("²",
// "⁻³"; "oprtrsmb") or a word of the "Operations" table ("squared" is 2, "cubed" 3; "oprtr"). Its
// value holds the power (keys::power), which PostfixFunctionEvaluator raises the value before it
// to. Priority 0: a unit written with one ("m²", "cm³") is longer and wins. The words are read
// once, when the extractor is built.
class PowerSignExtractor final : public Extractor {
public:
    PowerSignExtractor(const Localizer &localizer, StringExtractor &stringExtractor);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    StringExtractor &m_stringExtractor;
    // Each word, lower-cased with single spaces, to the power it stands for ("2"); filled with
    // the list below.
    QHash<QString, QString> m_powerOfWord;
    FixedPhraseList m_words;
};

// A multiplication letter (reading::ReadingWords: "x", either case) as a word of its own:
// "oprtr" with "operation" = "*", priority -1, so that every other reading of the letter wins.
class MultiplyXSymbolExtractor final : public Extractor {
public:
    MultiplyXSymbolExtractor(StringExtractor &stringExtractor, const reading::ReadingWords &words)
        : m_stringExtractor(stringExtractor), m_phrases(words.multiplicationLetters(), QStringLiteral("*"))
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    StringExtractor &m_stringExtractor;
    FixedPhraseList m_phrases;
};

// Operator symbols anywhere ("oprtrsmb", priority 10), operator by operator in registration
// order, then operator words as whole words ("oprtr", priority 0); both carry "operation" =
// the operator's identifier. Reads the collection on every call, so later operators count. An
// "in" that reads as the inch (reading::readsAsInch()) is no operator.
class OperatorExtractor final : public Extractor {
public:
    // `words` must outlive the extractor.
    OperatorExtractor(OperatorCollection &operatorCollection, StringExtractor &stringExtractor,
                      const reading::ReadingWords &words)
        : m_operatorCollection(operatorCollection), m_stringExtractor(stringExtractor), m_words(words)
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    // What one operator's symbols need for every line, worked out once per operator.
    // Held, not pointed at, so that a replaced operator is never mistaken for a new one at
    // its address.
    struct SymbolPattern {
        std::shared_ptr<const Operator> op;
        QString pattern;      // the symbols escaped and joined, as the phrase-list search builds it
        bool literal = false; // every symbol matches only as written: the scanner finds them
        // The ASCII units the symbols start with, and the symbols that start otherwise: a line
        // holding none of those units and none of these symbols writes none of the operator's.
        std::bitset<128> asciiFirsts;
        QStringList otherSymbols;
    };
    const SymbolPattern &symbolPattern(qsizetype index, const std::shared_ptr<const Operator> &op);

    OperatorCollection &m_operatorCollection;
    StringExtractor &m_stringExtractor;
    const reading::ReadingWords &m_words;
    QList<SymbolPattern> m_symbolPatterns; // by position in the collection's operators
};

// Scale words: "unit" with "scale" = the scale's identifier, priority 0. A scale word glued to
// the digit before it ("120K") has secondary priority 0 and wins over a unit of the same letters
// (the unit extractor runs later); one apart from its number has secondary priority -1, so that
// such a unit wins ("300 K" is kelvin) while a word that names no unit ("5 k", "1.5 bn") stays
// the scale. Reads the manager on every call, so scales registered after the extractor was
// built are found.
class ScalesExtractor final : public Extractor {
public:
    static constexpr qint64 kApartScaleSecondaryPriority = -1;

    ScalesExtractor(ScaleManager &scaleManager, StringExtractor &stringExtractor)
        : m_scaleManager(scaleManager), m_stringExtractor(stringExtractor)
    {
    }
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    ScaleManager &m_scaleManager;
    StringExtractor &m_stringExtractor;
};

} // namespace zalt
