#include "DefaultQuickTypeEngine.h"

namespace zalt {

std::shared_ptr<QuickTypeEngine> defaultQuickTypeEngine()
{
    auto engine = std::make_shared<QuickTypeEngine>();
    // Currency codes: every code of the engine's currency table (currencyCodes(), fiat and
    // crypto-currencies, in table order), each with weight 0, belongs here, first. That table
    // comes with the currency units, which this engine does not have yet; until then only the
    // two codes below are offered.
    //
    // The most used currencies rank above the other codes (filing them again replaces their
    // weight-0 entries).
    engine->registerHint({QStringLiteral("USD"), 10});
    engine->registerHint({QStringLiteral("EUR"), 10});
    // The conversion word.
    engine->registerHint({QStringLiteral("in"), 20});
    // The built-in functions, and the one time-zone abbreviation worth offering.
    static const char *const words[] = {
        "sqrt", "abs",  "log",   "ln",   "sin",   "cos", "tg",  "ctg",  "arcsin", "arccos", "arctan",
        "sinh", "cosh", "round", "ceil", "floor", "sum", "avg", "prev", "today",  "time",   "GMT"};
    for (const char *word : words)
        engine->registerHint({QString::fromLatin1(word), 0});
    return engine;
}

} // namespace zalt
