#pragma once

// The words the rules of reading take from the "Operations" string table (ReadingWords), and the
// rule that reads "in" as the inch: readsAsInch().
// READING.md: the step "Extraction" of the order of reading, and the section "Words from the
// string tables".

#include "ZaltEngine/TextRange.h"

#include <QSet>
#include <QStringList>

namespace zalt {

class Localizer;

namespace reading {

// ---- Words from the string tables -------------------------------------------------------------

// The words the rules above read, from the "Operations" string table (translations first, then
// the base words): built once per calculator, only read afterwards.
class ReadingWords {
public:
    // The tables' words.
    explicit ReadingWords(const Localizer &localizer);
    // The words given.
    ReadingWords(const QStringList &conversionWords, const QStringList &multiplicationLetters,
                 const QStringList &rateWords, const QStringList &joiningWords);

    // A conversion word ("in", "to", "into", "as"; "conversion.variants"). LineReading.ConversionWords.
    bool isConversionWord(QStringView word) const;
    // A letter that multiplies when it stands alone between numbers ("3 x 4"; "multiply_letter.
    // variants"). It may still be part of a variable's name ("x = 5") and is never the operator
    // of a compound assignment. LineReading.MultiplicationLetter.
    bool isMultiplicationLetter(QStringView text) const;
    const QStringList &multiplicationLetters() const { return m_multiplicationLetters; }
    // The rate words of unitMeasuresRate() ("rate.variants").
    const QSet<QString> &rateWords() const { return m_rateWords; }
    // The words that join the values of one amount ("unit_sequence.variants").
    const QSet<QString> &joiningWords() const { return m_joiningWords; }

private:
    // A handful each, compared whatever their case.
    QStringList m_conversionWords;
    QStringList m_multiplicationLetters;
    // Looked up by the plain words between two values: lower-cased, single spaces.
    QSet<QString> m_rateWords;
    QSet<QString> m_joiningWords;
};

// "in" is the inch where the conversion word cannot be meant: as the target of another
// conversion word ("2 ft to in"), or right after a number with nothing a conversion could aim
// at after it: the end of the line, an operator or bracket, or a conversion word ("3 in in
// cm", "12 in + 1 ft", "5 ft 3 in"). Followed by a word or a number it stays the conversion.
// `range` is the word's stretch of `line`. LineReading.ConversionWords.
bool readsAsInch(const QString &line, TextRange range, const ReadingWords &words, int depth = 0);

} // namespace reading

} // namespace zalt
