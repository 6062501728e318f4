/*
 * Fills the function manager with the built-in functions in one fixed order: the mathematical rows
 * first, then sum, avg and prev, then the date and zone functions. Most phrases come from the
 * localizer's variant lists. Rows without a phrase key and "gmt" are called only by their
 * identifier word, and fromunixtime has two fixed words. FunctionManager::add() hands a shared
 * phrase to the later registration, so the order of these calls decides which function a
 * translated word calls.
 */
#include "Functions/FunctionTable.h"

#include "Core/Localizer.h"
#include "Functions/AggregateFunctions.h"
#include "Functions/DateFunctions.h"
#include "Functions/FunctionManager.h"
#include "Functions/MathematicalFunctions.h"

namespace zalt {

void registerFunctions(FunctionManager &functions, const Localizer &strings, OperationCalculator &operations,
                       UnitConverter &angles, const std::shared_ptr<platform::Clock> &clock)
{
    const auto phrases = [&strings](const char *key, const char *table) {
        return strings.variants(QString::fromLatin1(key), QString::fromLatin1(table), true, false);
    };
    const auto only = [](const char *word) { return QStringList{QString::fromLatin1(word)}; };
    const auto add = [&functions](std::shared_ptr<Function> function) { functions.add(std::move(function)); };

    // Mathematical functions.
    for (const MathematicalFunctionRow &row : mathematicalFunctions()) {
        // A row without a phrase key is called only by its identifier, untranslated.
        add(std::make_shared<MathematicalFunction>(
            row, row.phraseKey ? phrases(row.phraseKey, "Operations") : only(row.id), angles));
    }

    // Aggregates over the lines above.
    add(std::make_shared<SumToken>(operations, QStringLiteral("sum"), phrases("sum.variants", "Operations")));
    add(std::make_shared<AvgToken>(operations, QStringLiteral("avg"), phrases("avg.variants", "Operations")));
    add(std::make_shared<PrevToken>(QStringLiteral("prev"), phrases("prev.variants", "Operations")));

    // Dates and time zones.
    add(std::make_shared<TodayFunction>(clock, QStringLiteral("today"), phrases("today.variants", "Dates")));
    add(std::make_shared<YesterdayFunction>(clock, QStringLiteral("yesterday"),
                                            phrases("yesterday.variants", "Dates")));
    add(std::make_shared<TomorrowFunction>(clock, QStringLiteral("tomorrow"),
                                           phrases("tomorrow.variants", "Dates")));
    // Only the two listed words are registered, so the identifier "fromunixtime" written in a line
    // is not one of this function's phrases.
    add(std::make_shared<FromUnixTimeFunction>(
        clock, QStringLiteral("fromunixtime"),
        QStringList{QStringLiteral("fromunix"), QStringLiteral("unixtime")}));
    // The identifier is "local_tz", but its phrases come from the "local_time" variants.
    add(std::make_shared<LocalTimeZoneFunction>(QStringLiteral("local_tz"),
                                                phrases("local_time.variants", "Dates")));
    add(std::make_shared<GmtFunction>(QStringLiteral("gmt"), only("gmt")));
    // Last in the order, so "time" takes any phrase it shares with an earlier function.
    add(std::make_shared<TimeFunction>(QStringLiteral("time"), phrases("current_time.variants", "Dates")));
}

} // namespace zalt
