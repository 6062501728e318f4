#pragma once

namespace zalt {

class Context;
class Localizer;
class ScaleManager;

// The tenth set-up step: the scales "million", "thousand", "billion", "hundred", "trillion" and
// "dozen", written after their number, and "double" and "triple", written before it, in that
// order, with their phrases from the table "Scales"; a word listed for two scales names the later
// one.
void registerScales(ScaleManager &scales, const Localizer &strings);

// The eleventh set-up step: "pi", "π", "e" and "r" as ordinary, visible variables of the global
// context, which a script may replace.
void registerConstants(Context &global);

} // namespace zalt
