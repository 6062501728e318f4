/*
 * Holds the localized word lists that line reading consults, and decides whether an "in" is the
 * inch rather than the conversion word. The Localizer constructor fetches four "Operations"
 * variant lists and hands them to the list constructor. That constructor keeps conversion words
 * and multiplication letters as short lists matched whatever their case. It turns rate and joining
 * words into sets of lower-cased keys with single spaces. readsAsInch() uses only the conversion
 * list, looking at the text on either side of the word's range.
 */
#include "Reading/ReadingWords.h"

#include "Core/Localizer.h"

#include <algorithm>

namespace zalt::reading {

namespace {

// Entries that differ only in case or spacing fold into one key, so "Per  Hour" and "per hour"
// become the single key "per hour".
QSet<QString> lowered(const QStringList &words)
{
    QSet<QString> set;
    for (const QString &word : words)
        set.insert(word.toLower().simplified());
    return set;
}

QStringList operationsWords(const Localizer &localizer, const char *key)
{
    return localizer.variants(QString::fromLatin1(key) + QStringLiteral(".variants"),
                              QStringLiteral("Operations"), true, false);
}

} // namespace

bool readsAsInch(const QString &line, TextRange range, const ReadingWords &words, int depth)
{
    // Looks back over spaces to the nearest other character; an "in" with nothing before it on the
    // line stays the conversion word.
    qsizetype before = range.location - 1;
    while (before >= 0 && line.at(before).isSpace())
        --before;
    if (before < 0)
        return false;
    if (line.at(before).isLetter()) {
        qsizetype wordStart = before;
        while (wordStart > 0 && line.at(wordStart - 1).isLetter())
            --wordStart;
        const bool separate = wordStart == 0 || !line.at(wordStart - 1).isLetterOrNumber();
        const TextRange previous{wordStart, before + 1 - wordStart};
        const QStringView word = QStringView(line).sliced(previous.location, previous.length);
        // A previous "in" converts only when it is not itself the inch ("6 ft 2 in in cm");
        // looked back a short way only, so that a run of "in"s stays linear.
        const bool converts =
            words.isConversionWord(word) && (word.compare(u"in", Qt::CaseInsensitive) != 0 ||
                                             (depth < 2 && !readsAsInch(line, previous, words, depth + 1)));
        // At least one space must separate the two words. In "2 ft to in" the look-back stops on
        // the "o" of "to", a separate conversion word, so "in" is the inch. In "3 in in cm" the
        // second "in" checks the first, which reads as the inch, so the second stays the
        // conversion. Past depth 2 a preceding "in" never converts.
        return separate && before < range.location - 1 && converts;
    }
    if (!line.at(before).isDigit())
        return false;

    qsizetype after = range.location + range.length;
    while (after < line.size() && line.at(after).isSpace())
        ++after;
    // After a digit, "12 in" at the line's end, or "12 in + 1 ft" with a closer next, reads as the
    // inch.
    if (after == line.size())
        return true;
    static const QString closers = QStringLiteral("+-*/^)=,;\u00D7\u00F7\u2212");
    if (closers.contains(line.at(after)))
        return true;
    qsizetype wordEnd = after;
    while (wordEnd < line.size() && line.at(wordEnd).isLetter())
        ++wordEnd;
    // The letters that follow must end at a space or the line's end, so in "3 in in2" the first
    // "in" stays the conversion.
    const bool wordEnds = wordEnd == line.size() || line.at(wordEnd).isSpace();
    return wordEnds && words.isConversionWord(QStringView(line).sliced(after, wordEnd - after));
}

ReadingWords::ReadingWords(const Localizer &localizer)
    : ReadingWords(operationsWords(localizer, "conversion"), operationsWords(localizer, "multiply_letter"),
                   operationsWords(localizer, "rate"), operationsWords(localizer, "unit_sequence"))
{
}

ReadingWords::ReadingWords(const QStringList &conversionWords, const QStringList &multiplicationLetters,
                           const QStringList &rateWords, const QStringList &joiningWords)
    : m_conversionWords(conversionWords), m_multiplicationLetters(multiplicationLetters),
      m_rateWords(lowered(rateWords)), m_joiningWords(lowered(joiningWords))
{
}

namespace {

// Whether `text` is one of the few `words`, whatever its case.
bool isOneOf(QStringView text, const QStringList &words)
{
    return std::any_of(words.cbegin(), words.cend(), [text](const QString &word) {
        return word.size() == text.size() && text.compare(word, Qt::CaseInsensitive) == 0;
    });
}

} // namespace

bool ReadingWords::isConversionWord(QStringView word) const
{
    return isOneOf(word, m_conversionWords);
}

bool ReadingWords::isMultiplicationLetter(QStringView text) const
{
    return isOneOf(text, m_multiplicationLetters);
}

} // namespace zalt::reading
