#pragma once

// The reviewed lists of the words that may take a role where a label stands and in every other
// place a word can stand, each word under its role and the rule that gives it:
// - before a number: takesRoleBeforeANumber() (kRolesBeforeANumber), but for the common words
//   of a language: isCommonWordOf() (kCommonWordsOfALanguage);
// - after a number, a preposition, a conversion word, an arithmetic word, before a bracket:
//   takesRoleAt() (WordPlace; kUnitsAndMoney, kRolesAfterANumber, kRolesAfterAConversionWord,
//   kConstants).
// READING.md: the section "Words that take a role".

#include <QLocale>
#include <QStringView>

namespace zalt {

namespace reading {

// ---- Words that take a role before a number -------------------------------------------------

// The one reviewed list of the words that may change a value where a label stands, since the
// rules give them a role right before a number: function names ("ln 12.5"), scale and
// multiplier words ("double 50"), date words, currency codes in capitals ("GEL 5") and signs
// (kRolesBeforeANumber in WordRoles.cpp, each word under its role). Any other word of a
// label, however a table knows it, changes no value: the words of whole dictionaries are read
// where a label stands (WordListsTest.cpp). The list is English and holds in every locale, but
// that a word of it that is also a common word of the line's language, with another meaning
// there (Spanish "sin", "without"; German "half", "helped"), takes its role in that language only
// as a call, written against its bracket: "sin(30)" (isCommonWordOf(), kCommonWordsOfALanguage).
// Whether the word of `text` that stands right before a number (its last, past an elided
// article: "all'agosto") is one of them in a line read in `language`.
bool takesRoleBeforeANumber(QStringView text, QLocale::Language language = QLocale::English);
// Whether `word`, a word of the list above, is a common word of `language` with another meaning.
// LineReading.CommonWordsOfALanguage.
bool isCommonWordOf(QStringView word, QLocale::Language language);

// Whether a row of `table` (rows of a `language` and its `words`) for `language` lists `word`,
// whatever its case: the lookup of every table of a language's few words.
template <typename Table> bool listsWordOf(const Table &table, QStringView word, QLocale::Language language)
{
    for (const auto &row : table) {
        if (row.language != language)
            continue;
        for (const char16_t *listed : row.words) {
            if (word.compare(QStringView(listed), Qt::CaseInsensitive) == 0)
                return true;
        }
    }
    return false;
}

// The places of a line where a word may take a role, besides a label's before a number, each with
// one reviewed list of the words that take one there (in WordRoles.cpp, each word under its
// role and the rule that gives it). Any other word, however a table knows it, changes no value in
// that place: WordListsTest.cpp puts whole dictionaries there and prints any other word that does.
enum class WordPlace {
    // Where a label stands, right before a number ("<word> 12.5"): kRolesBeforeANumber.
    BeforeANumber,
    // Right after the amount, with prose after it ("Lunch 12.5 <word> downtown"): units, scales
    // and powers (kRolesAfterANumber).
    AfterANumber,
    // After a preposition after the amount ("12.5 for <word>"; unitAfterPrepositionIsProse()):
    // no word.
    AfterAPreposition,
    // After a conversion word after the amount ("12.5 in <word>", "Paid 12.5 to <word>"): what a
    // value is converted to (kRolesAfterAConversionWord).
    AfterAConversionWord,
    // Before a bracket ("<word> (12.5)", "Item <word> (12.5)"): kRolesBeforeABracket.
    BeforeABracket,
    // After an arithmetic word after a value ("12.5 minus <word>"), where any other word gives
    // nothing: kRolesAfterAnArithmeticWord.
    AfterAnArithmeticWord,
};
// Whether `word` (as written) is on the list of `place` in a line read in `language`.
bool takesRoleAt(WordPlace place, QStringView word, QLocale::Language language);

} // namespace reading

} // namespace zalt
