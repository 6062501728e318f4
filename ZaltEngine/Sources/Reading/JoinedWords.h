#pragma once

// The rules of reading that read a line's characters before any piece is typed:
// - a colon between two digits never ends a label: colonEndsLabel();
// - a mark written against a letter joins one word only where that word is one nothing reads:
//   hyphenJoinedWords(), asking what the words beside the mark name (WordNames).
// READING.md: the step "Words written as one" of the order of reading, the section "Spacing",
// and the catalogue's rows on colons, joined marks and "&".

#include "ZaltEngine/TextRange.h"

#include <QList>
#include <QStringView>

#include <functional>

namespace zalt {

namespace reading {

// ---- Labels that end in a colon -----------------------------------------------------------

// A label runs from the start of a line to its last colon ("Rent: 1200"), but a colon between
// two digits is part of what it joins, never a label's end: "Mortar mix 1:4" is no label "Mortar
// mix 1:" before a 4, and "Time: 10:30" ends its label at "Time:". Whether the colon at `colon`
// of `line` may end a label. LineReading.ColonsBetweenDigits.
bool colonEndsLabel(QStringView line, qsizetype colon);

// ---- Words written as one ------------------------------------------------------------------

// What the words a mark is written against name, as the line's reader knows them. Each is asked
// about a word as written.
struct WordNames {
    // A variable the document defines ("a", "rate"), no constant.
    std::function<bool(QStringView)> isVariable;
    // A constant ("pi", "e").
    std::function<bool(QStringView)> isConstant;
    // A unit or a currency ("km", "USD").
    std::function<bool(QStringView)> isUnit;
    // A function's name ("sqrt", "cos").
    std::function<bool(QStringView)> isFunction;
    // A scale word ("crore", "million", "double"), which sizes the number before or after it.
    std::function<bool(QStringView)> isScale;
};

// A mark written with no space on either side and a letter beside it joins one word only where
// that word is one nothing reads: "X-ray 85" is 85, "E-bike 1,200" 1,200, "5-star hotel 120" 120,
// "Off-peak", "COVID-19", "C++", "I/O", "R&D", "M&S". No part of such a word is a constant, an
// operator word, a number or a unit. Where the parts are what the mark reads as an operator, it
// stays one, as it would with spaces around it:
// - a hyphen (or a dash the minus is written with) between a value on its left (a number, a
//   variable, a constant, a function's name, the letter of "°C", a scale word, or a unit written
//   after its number) and a value on its right (a number, a variable, a constant or a function's
//   name) is a minus: "10 km-5 km", "5 h-30 min", "Budget 500 USD-120 USD", "pi-e", "x-1" (x a
//   variable), "1,200-350", "1.2 crore-20 lakh", "today-1 year"; after a function that reads a
//   number it is that number's sign ("abs-2.5" is 2.5, as "abs -2.5" is). A unit right after a hyphen is a
//   compound word's ("1.5-inch pipe", "10-km run"), and so is one with no number before it ("F-150", "B-12").
// - a "/" between values, units among them ("km/h", "$5/kg", "sin 30/cos 60"), divides.
// - a "+" against a number adds ("3+sqrt 16", "Haircut 35+tip 7", "20°C+5°C"); between letters it
//   joins ("R+D", "C++"), but between a variable and a variable or a function's name ("a+b"), and
//   before a suffix ("65+'ers").
// - an "&" joins letters, units and constants alike, written against them or apart ("R&D", "B&B",
//   "AT&T", "Fish & chips", "M & S"): it is an operator only between values a reader writes as
//   values, numbers and variables ("5&3", "x & 3"), and brackets ("(6) & 3").
// A mark written against a word on one side only, apart from what stands on the other, joins it
// ("Demi- und Halbton", "-cijferig", "C++"), but where that word is a value: a sign before a
// function's name, a variable or a constant is a sign ("-sqrt 4", "-cos 0", "-x"). Apostrophes are
// a word's letters here ("'s-Gravenhage"), and so are points between letters ("e.a."). The
// stretches of `line` that are one word so joined, left to right. LineReading.HyphenJoinedWords.
QList<TextRange> hyphenJoinedWords(QStringView line, const WordNames &names);

} // namespace reading

} // namespace zalt
