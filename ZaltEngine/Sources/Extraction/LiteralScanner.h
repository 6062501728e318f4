#pragma once

#include "ZaltEngine/TextRange.h"

#include <QList>
#include <QStringList>
#include <QStringView>
#include <QVarLengthArray>

namespace zalt {

// Hand-written scanners for the fixed shapes of a line: number literals, comments, headers,
// labels and literal symbols. Each finds, left to right and never overlapping, exactly the
// stretches a backtracking regular-expression search for the shape finds (the shapes are
// described with each function as such a pattern), with the same character classes: a digit
// is any decimal digit (Nd), white space is any White_Space character, "." is any character but
// a line end (zalt::isLineEnd(): vertical tab and form feed end no line), and a word character
// is alphabetic, a mark, a
// decimal digit, a connector punctuation, U+200C or U+200D. Text is read by code points; a
// stretch that starts or ends inside a user-perceived character is left out. Ranges are
// UTF-16 offsets into the text.
//
// A scanner reads the line once, keeps nothing and allocates only its answer, where a pattern
// search costs a compiled pattern, a cache entry and a copy of every match.
namespace scan {

// Stretches gathered on the caller's stack: what the scanners asked about every line fill, so
// that a line's answer costs no allocation.
using Ranges = QVarLengthArray<TextRange, 16>;

// `(?:[+-]\s*)? (\.? \d+ (?: [\d._,] | (?<=\d)(?<!\d{4}) \s+ (?= \d{3} (?!\d)) )*) (?<!\s|,|\.)`:
// an optional sign, digit groups joined by ".", "_", "," and, where `spacesGroup` (the locale
// groups digits with a space: reading::whiteSpaceGroupsDigits()), by white space between a group
// of one to three digits and one of exactly three, giving back a trailing separator. Two ranges
// per literal: the whole one, then the one without the sign.
QList<TextRange> decimalNumbers(QStringView text, bool spacesGroup);
void decimalNumbers(QStringView text, bool spacesGroup, Ranges &into);

// `(?<![\w.]) 0 <letter> \w*`: a prefixed integer literal ("0x1F", "0o17", "0b101") not
// starting inside a word or number, with the rest of the word it starts, which its reading takes
// whole ("0b012", "0x", "0xZZ"; reading::prefixedDigits()). `anyCase` also takes the upper-case
// letter.
QList<TextRange> prefixedIntegers(QStringView text, char16_t letter, bool anyCase);

// `(?: \. | (?<!\d) ) \d++ [\s\d._,]*+ (?<!\s|,|\.) [Ee] [+-]? \d+`: an unsigned mantissa and
// an exponent; without `spacesGroup` no white space in the mantissa (`[\d._,]*+`).
QList<TextRange> scientificNumbers(QStringView text, bool spacesGroup);

// A whole number, white space and a fraction of whole numbers ("1 1/2"), in ASCII digits:
// `(?<![\w.,/]|\d[ \t]+) \d+ [ \t]+ [1-9]\d* / \d+ (?![\w/]|[.,:]\d)`, where a letter may follow
// the denominator ("1 1/2cup") but not an exponent ("1/2e3"). The whole is no digit group of a
// number before it, the numerator no zero-led digit group ("10 000/4").
QList<TextRange> wholesBesideFractions(QStringView text);

// A vulgar-fraction character (reading::vulgarFraction()), from the whole number written before
// it where there is one: `(?<![\w.,/]) \d+ [ \t]* ` in ASCII digits ("1½", "2 ¾"), else the
// character alone ("½").
QList<TextRange> vulgarFractions(QStringView text);

// `[⁺⁻]? [⁰¹²³⁴⁵⁶⁷⁸⁹]+`: a number written in superscript ("²", "⁻³", "¹⁰").
QList<TextRange> superscriptNumbers(QStringView text);
// The number a stretch of superscripts writes, in ASCII ("⁻³" is "-3"); empty when it holds
// anything else.
QString superscriptAsAscii(QStringView superscript);

// Whether `text` holds a unit from U+0080 on: most lines hold none, so the scanners of such
// characters need not run.
bool holdsNonAscii(QStringView text);

// `"[^"]*"`: from a double quotation mark to the next one.
QList<TextRange> quotedComments(QStringView text);

// `//.*`: from "//" to the line end.
QList<TextRange> slashComments(QStringView text);

// `\s*#.*`: from "#", with the white space before it, to the line end.
QList<TextRange> headers(QStringView text);

// `.*(?:(?<!\d):|:(?!\d))`: from the start of a line up to its last ":" that stands between no
// two digits (reading::colonEndsLabel()).
QList<TextRange> labels(QStringView text);

// Every occurrence of `first` or `second` (a code unit that is no surrogate; 0 for none).
QList<TextRange> characters(QStringView text, char16_t first, char16_t second = 0);

// `phrase1|phrase2|...` with every phrase taken literally: at each place the first phrase in
// the list that is written there. Only for phrases `isLiteral` accepts.
QList<TextRange> literalPhrases(QStringView text, const QStringList &phrases);
void literalPhrases(QStringView text, const QStringList &phrases, Ranges &into);

// A numeric date with a four-digit year: `(?<![\w.,/\-]) (?: \d{1,2}([/.\-])\d{1,2}\1\d{4} |
// \d{4}([/.\-])\d{1,2}\2\d{1,2} ) (?![\w/\-]|[.,]\d)`, one separator throughout. Unlike the
// other shapes, a digit and a word character here are ASCII only ("1/2/2026" beside an Arabic
// digit is still a date). Two dates written against each other by a minus are both dates
// ("2026-01-15-2026-01-01"), never a run of subtractions.
QList<TextRange> numericDates(QStringView text);

// Whether a search for `phrase` (escaped as a pattern, case-insensitive on request) finds
// exactly its occurrences as written: it is not empty, holds no surrogate and no character a
// pattern would skip as white space, and, under `caseInsensitive`, no character that has or
// is the image of another case.
bool isLiteral(QStringView phrase, bool caseInsensitive);

} // namespace scan

} // namespace zalt
