#include "Interface/DefaultQuickTypeEngine.h"

#include "Currency/CurrencyCodes.h"

namespace zalt {

std::shared_ptr<QuickTypeEngine> defaultQuickTypeEngine()
{
    auto engine = std::make_shared<QuickTypeEngine>();
    // Every currency the calculator knows, fiat and crypto, in table order.
    for (const QString &code : currencyCodes())
        engine->registerHint({code, 0});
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
