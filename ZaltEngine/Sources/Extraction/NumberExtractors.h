#pragma once

#include "Extraction/Extractor.h"
#include "Extraction/FixedPhraseList.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace zalt {

class DecimalParser;
class Localizer;
class OperatorCollection;
class ScientificParser;
class StringExtractor;

// The number literals of a line ("num" pieces holding "decimal"; literals in another notation
// also carry "nsystem" = "hex", "oct", "bin" or "sci") and the words that ask for a numeral
// system ("unit" pieces holding only "nsystem"). A value is read from the matched stretch
// with its white space removed. None reads the context; the shared components are owned by
// the calculator. The literals are found by the scanners of LiteralScanner.h.

// Decimal literals: digit groups joined by commas, points and underscores, and by spaces where
// the locale groups with a space (reading::whiteSpaceGroupsDigits()), with an optional sign.
// Every match gives two pieces, the signed one first and the unsigned one (the operator
// symbols outrank the sign). Read by the decimal parser (user's locale); NaN when unreadable.
// Priority 0.
class DecimalNumberExtractor final : public Extractor {
public:
    explicit DecimalNumberExtractor(DecimalParser &decimalParser);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return units.hasAsciiDigit() || units.hasOther();
    }

private:
    class Piece final : public ElementMaker {
    public:
        explicit Piece(DecimalParser &parser) : m_parser(parser) {}
        Element element(const QString &line, TextRange range, const IsEquatable &detail) const override;

    private:
        DecimalParser &m_parser;
    };
    Piece m_piece;
    bool m_spacesGroup;
};

// A whole number beside a fraction of whole numbers (see scan::wholesBesideFractions): a mixed
// number when the denominator is greater than the numerator ("1 1/2" is 1.5, "2 3/4 cup" 2.75
// cups). Any other whole number beside a fraction ("1 3/2"), and, where the locale of
// `decimalParser` groups digits with a space, one whose three-digit numerator also reads as a
// digit group of the whole with another worth ("1 250/500": 2.5 or 1.5), cannot be read with
// confidence: its piece is Refusal::AmbiguousMixedNumber (reading::mixedNumber()). Priority 10,
// so that the literal wins over the "/" inside it.
class MixedNumberExtractor final : public Extractor {
public:
    explicit MixedNumberExtractor(const DecimalParser &decimalParser);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return units.has(u'/') && units.hasAsciiDigit();
    }

private:
    class Piece final : public ElementMaker {
    public:
        explicit Piece(bool spacesGroup) : m_spacesGroup(spacesGroup) {}
        Element element(const QString &line, TextRange range, const IsEquatable &detail) const override;

    private:
        bool m_spacesGroup;
    };
    Piece m_piece;
};

// A vulgar-fraction character (reading::vulgarFraction(), scan::vulgarFractions()) is a number:
// alone its fraction ("¾" is 0.75), right after a whole number a mixed number ("1½" and "1 ½" are
// 1.5), never the whole number alone. The mixed number has priority 10, so that it wins over the
// whole number's digits; the character alone 0.
class VulgarFractionExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.hasOther(); }
};

// A fraction standing before "of" (the percentage operator's word, also in "of what is"): a
// fraction of whole numbers ("1/3 of 90") or a fraction word of the "Numbers" table ("half",
// "a third", "a quarter", ...). It takes that part of the amount as a percentage does, so its
// piece is "num" holding the fraction as a percentage (100 × p / q, unit "percent"). Only where
// "of" follows, with something after it: "half" elsewhere is a word, "1/3" a division. A
// vulgar-fraction character alone ("½ of 90") is such a fraction too. Priority
// 10, so that the written fraction wins over the "/" inside it. The word phrases are read once,
// when the extractor is built; the "of" phrases are the operator collection's own.
class FractionOfExtractor final : public Extractor {
public:
    FractionOfExtractor(const Localizer &localizer, OperatorCollection &operators,
                        StringExtractor &stringExtractor);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    OperatorCollection &m_operators;
    StringExtractor &m_stringExtractor;
    // Each word, lower-cased with single spaces, to the fraction it stands for ("1/2"); filled
    // with the list below.
    QHash<QString, QString> m_fractionOfWord;
    FixedPhraseList m_words;
};

// "0x" (lower case only) and hexadecimal digits, not preceded by a letter, digit, "_" or ".":
// a literal never starts in the middle of a number or word ("10x2" is 10 × 2). Read exactly;
// priority 10, so it wins over the digits inside it.
class HexNumberExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override { return units.has(u'0') && units.has(u'x'); }
};

// "0o" or "0O" and octal digits, read exactly. Priority 0: it wins over the decimal readings
// of its digits by its length.
class OctalNumberExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return units.has(u'0') && (units.has(u'o') || units.has(u'O'));
    }
};

// "0b" or "0B" and binary digits, read exactly. Priority 0, like octal literals.
class BinaryNumberExtractor final : public Extractor {
public:
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return units.has(u'0') && (units.has(u'b') || units.has(u'B'));
    }
};

// An unsigned mantissa, "e" or "E", an optional sign and exponent digits ("1.5e3"), read by
// the scientific parser; NaN when it gives nothing. The mantissa's digits are grouped as a
// decimal literal's are. Priority 10.
class ScientificNumberExtractor final : public Extractor {
public:
    explicit ScientificNumberExtractor(ScientificParser &scientificParser);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;
    bool mayPropose(const LineUnits &units) const override
    {
        return (units.has(u'e') || units.has(u'E')) && (units.hasAsciiDigit() || units.hasOther());
    }

private:
    class Piece final : public ElementMaker {
    public:
        explicit Piece(ScientificParser &parser) : m_parser(parser) {}
        Element element(const QString &line, TextRange range, const IsEquatable &detail) const override;

    private:
        ScientificParser &m_parser;
    };
    Piece m_piece;
    bool m_spacesGroup;
};

// The numeral-system words of the "Numbers" string table ("hex", "binary", ...), as whole
// words: "nsystem" = "decimal", "bin", "oct", "hex" or "sci". Priority 0. The word lists are
// read once, when the extractor is built.
class NumeralRepresentationExtractor final : public Extractor {
public:
    NumeralRepresentationExtractor(const Localizer &localizer, StringExtractor &stringExtractor);
    void propose(const QString &string, Context &context, QList<Extraction> &proposals) override;

private:
    StringExtractor &m_stringExtractor;
    FixedPhraseList m_decimalPhrases;
    FixedPhraseList m_binaryPhrases;
    FixedPhraseList m_octalPhrases;
    FixedPhraseList m_hexPhrases;
    FixedPhraseList m_scientificPhrases;
};

} // namespace zalt
