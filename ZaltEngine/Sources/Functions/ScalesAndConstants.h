#pragma once

#include <QStringView>

class QLocale;

namespace zalt {

class Context;
class Localizer;
class ScaleManager;

// The tenth set-up step: the scales "million", "thousand", "billion", "hundred", "trillion",
// "quadrillion", "quintillion", "dozen", "lakh" and "crore", written after their number, and
// "double", "triple", "quadruple", "half" and "quarter", written before it, in that order, with
// their phrases from the table "Scales"; a word listed for two scales names the later one. A
// scale's phrases are those of the language of `locale`, the locale numbers are read in
// ("<id>_<language>.variants": "Mio." in German, "lakh" in English, "milliard" in French), and
// those every locale reads ("<id>.variants") that the language does not list for another scale
// (French "billion" is 10^12); a scale without phrases is not registered.
void registerScales(ScaleManager &scales, const Localizer &strings, const QLocale &locale);

// The eleventh set-up step: "pi", "π", "e" and "r" as ordinary, visible variables of the global
// context, which a script may replace.
void registerConstants(Context &global);
// Whether `word`, in any capitalisation, is the name of one of those constants.
bool isConstantName(QStringView word);

} // namespace zalt
