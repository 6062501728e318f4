// Units and words inside arithmetic, line by line through the whole calculator.
#include "ShownLinesFixture.h"

using namespace zalt;

namespace {
class UnitArithmetic : public zalt::testing::ShownLinesTest {};
} // namespace

TEST_F(UnitArithmetic, ConversionTakesEverythingOnItsLeft)
{
    expectRows({
        {"flour = 250 g\nflour * 2 in kg", "0.5 kg"},
        {"2 hours * 3 in min", "360 min"},
        {"20% of 50 kg in g", "10,000 g"},
        {"5 m + 20 cm in mm", "5,200 mm"},
        {"1 km - 200 m to cm", "80,000 cm"},
        {"-5 m + 1 m in cm", "-400 cm"},
        {"255 + 1 in hex", "0x100"},
        // Back to an opening bracket, an assignment or a label only.
        {"2 * (1 km + 500 m in m)", "3,000 m"},
        {"x = 3 kg * 2 in g", "6,000 g"},
        {"Total: 2 h * 3 in min", "360 min"},
        // What follows the target goes on with the converted value.
        {"1 mile in km * 2", "3.22 km"},
        {"100 cm * 3 in m + 1", "4 m"},
        {"1 m + 1 m in cm in mm", "2,000 mm"},
        {"5 in m", "5 m"},
        // "in" before a plain number is no conversion: a range or a ratio gives nothing.
        {"5 m in 3", "", "no unit to convert to"},
    });
}

TEST_F(UnitArithmetic, UnitAfterAFractionBelongsToTheFraction)
{
    expectRows({
        {"3/4 cup", "0.75 cup"},
        {"1/2 kg in g", "500 g"},
        {"3/4 cup in ml", "177.44 ml"},
        {"10 / 4 kg", "2.5 kg"},
        {"2 * 3/4 cup", "1.5 cup"},
        {"1 + 1/2 kg", "1.5 kg"},
        {"-1/2 kg", "-0.5 kg"},
        {"1/-2 kg", "-0.5 kg"},
        // A whole number beside a proper fraction is one number with it; a numerator that is
        // not read whole gives no amount at all.
        {"2 1/2 cups", "2.5 cup"},
        {"2 3/2 cups", ""},
        {"2 1 / 2 cups", ""},
        // Not a fraction of plain numbers, or the unit is not after it.
        {"10 kg / 4 kg", "2.5"},
        {"10 kg / 4", "2.5 kg"},
        {"3 / (4 kg)", "0.75"},
        {"x = 4 kg\n10 / x", "2.5"},
    });
}

TEST_F(UnitArithmetic, QuantitiesOfOneKindDivideToTheirRatio)
{
    expectRows({
        {"1 m / 25 cm", "4"},
        {"10 kg / 500 g", "20"},
        {"1 TB / 4.7 GB", "212.77"},
        {"1 h / 15 min", "4"},
        {"100 °C / 50 °F", "10"},
        {"10 m / 2 m", "5"},
        {"1 m / 0 cm", ""},
        {"10 m / 2", "5 m"},
    });
}

TEST_F(UnitArithmetic, PriceTimesQuantityIsMoney)
{
    expectRows({
        {"8 h * $45", "$360"},
        {"$45 * 8 h", "$360"},
        {"2.5 kg * $4", "$10"},
        {"78 l * €1.85", "€144.30"},
        {"3 m * 2.50 EUR", "€7.50"},
        {"90 min * $1 in USD", "$90"},
        {"8 h\nprev * $45", "$360"},
        {"rate = $45\nhours = 7.5 h\nhours * rate", "$337.50"},
        // Two amounts of money, or money times a quantity that lost its units, are no price.
        {"$2 * $3", ""},
        {"$2 * (100 km / 2 h)", ""},
    });
}

TEST_F(UnitArithmetic, PriceOverQuantityIsPricePerUnit)
{
    expectRows({
        {"$10 / 2 kg", "$5"},
        {"$100 / 4 h", "$25"},
        {"€6 / 1.5 l", "€4"},
        {"price = $12\nprice / 3 m", "$4"},
        // The other way round it is a quantity per money, which no unit measures.
        {"2 kg / $10", "", "a weight per money is no unit the engine has"},
    });
}

// Divided across kinds, two quantities make a kind of their own (a speed, a fuel consumption),
// which no unit of the engine measures: the line gives nothing and names both kinds, never the
// bare ratio of the numbers. Wherever it stands, what is made of it gives nothing too.
TEST_F(UnitArithmetic, QuotientOfTwoKindsIsNoUnitTheEngineHas)
{
    expectRows({
        {"500 km / 8 l", "", "a length per volume is no unit the engine has"},
        {"300 mi / 10 gallon", "", "a length per volume is no unit the engine has"},
        {"100 km / 2 h", "", "a length per time is no unit the engine has"},
        {"6 l / 100 km", "", "a volume per length is no unit the engine has"},
        {"12 kg / 3 h", "", "a weight per time is no unit the engine has"},
        {"10 kg / 2 m", "", "a weight per length is no unit the engine has"},
        {"20 \u00B0C / 2 h", "", "a temperature per time is no unit the engine has"},
        {"500 km / 8 l * 2", "", "a length per volume is no unit the engine has"},
        {"(500 km / 8 l) + 10%", "", "a length per volume is no unit the engine has"},
        {"eff = 500 km / 8 l\neff / 2", "", "unread word as operand"},
        {"500 km / 8 l\nprev * 2", "", "a line above gives nothing"},
        {"distance = 700 km\ndistance * (6.5 l / 100 km)", "",
         "a volume per length is no unit the engine has"},
        {"735 km / (95 km/h)", ""},
        {"today + 100 km / 2 h", "", "a length per time is no unit the engine has"},
        // Of one kind it is a ratio; over a plain number it keeps its unit.
        {"500 km / 8 km", "62.5", ""},
        {"500 km / 8", "62.5 km", ""},
    });
}

// Only a volume written as a cube of a length divides into an area; a capacity is a kind of
// its own.
TEST_F(UnitArithmetic, CapacitiesAreNoPowersOfLength)
{
    expectRows({
        {"6 m3 / 2 m", "3 m²"},
        {"6000 cm3 / 20 cm", "300 cm²"},
        {"2 l / 500 cm3", "4"},
        {"3 m3 / 1 l", "3,000"},
        {"6 l / 2 m2", "", "a volume per area is no unit the engine has"},
        {"2 m * 3 l", ""},
        {"2 m2 * 3 cup", ""},
    });
}

TEST_F(UnitArithmetic, LengthsMultiplyToAreasAndVolumes)
{
    expectRows({
        {"2 m * 3 m", "6 m²"},
        {"2 ft * 3 ft * 4 ft", "24 ft³"},
        {"2 m * 50 cm", "1 m²"},
        {"50 cm * 2 m", "10,000 cm²"},
        {"3 m2 * 2 m", "6 m³"},
        {"2 m * 3 m2", "6 m³"},
        {"1 hectare * 2 m", "20,000 m³"},
        // A length without a square of its own gives square metres.
        {"1 ch * 1 ch", "404.69 m²"},
        {"2 m * 3", "6 m"},
        // Any other product of two quantities has no result.
        {"2 m2 * 3 m2", ""},
        {"2 m3 * 3 m", ""},
        {"2 kg * 3 kg", ""},
        {"2 h * 3 m", ""},
    });
}

TEST_F(UnitArithmetic, AreasAndVolumesDivideByLengths)
{
    expectRows({
        {"6 m2 / 2 m", "3 m"},
        {"6 m2 / 200 cm", "3 m"},
        {"24 ft3 / 2 ft", "12 ft²"},
        {"24 ft3 / 2 ft2", "12 ft"},
        {"room = 4.5 m * 3.2 m\nroom / 4.5 m", "3.2 m"},
        // No power of its own: the divisor's length names the result.
        {"1 acre / 10 m", "404.69 m"},
        {"6 m2 / 2 m2", "3"},
        // Per length: no unit shows it.
        {"2 m / 4 m2", ""},
        {"6 m2 / 0 m", ""},
    });
}

// "in" right after a number is the inch unless something a conversion aims at follows.
TEST_F(UnitArithmetic, InAfterANumberIsTheInchWhenNothingIsConverted)
{
    expectRows({
        {"3 in", "3 in"},
        {"5 ft 3 in", "63 in"},
        {"6 ft 2 in in cm", "187.96 cm"},
        {"3in to cm", "7.62 cm"},
        {"12 in + 1 ft", "2 ft"},
        {"(2 in + 3 in) in cm", "12.7 cm"},
        {"1 ft * 1 ft in in2", "144 in²"},
        {"x = 3 in\nx * 2", "6 in"},
        // Followed by a unit, zone or number system it converts.
        {"5 in m", "5 m"},
        {"255 in hex", "0xff"},
        // As the target of another conversion word it is the inch.
        {"2 ft in in", "24 in"},
        {"2 ft to in", "24 in"},
    });
}

// A number followed by text nothing read meets no quantity with a unit, whatever the operator,
// but money: a count of things times a price, or a price shared among them.
TEST_F(UnitArithmetic, NothingUnreadMeetsAUnit)
{
    expectRows({
        {"5 apples in kg", ""},
        {"12 widgets in m", ""},
        {"5'11\" in cm", ""},
        {"5 apples + 3 kg", ""},
        {"3 kg - 2 boxes", ""},
        {"5 apples + 3 in kg", ""},
        {"2 * (3 apples) in kg", ""},
        {"5 1 in kg", ""},
        {"735 km / 95 kph", ""},
        {"5 apples / 2 kg", ""},
        {"5 apples * 2 kg in g", ""},
        {"2 kg * 5 apples", ""},
        {"today + 5 apples", ""},
        {"3 people * $20 / 2 h", "$30"},
        // Money, plain numbers, other counts and percentages are as before.
        {"3 people * $20", "$60"},
        {"$20 * 3 people", "$60"},
        {"$60 / 3 people", "$20"},
        {"3 people / $20", ""},
        {"5 apples + 3 pears", "8"},
        {"12 widgets * 3", "36"},
        {"12 widgets + 10%", "13.2"},
        {"5 apples", "5"},
        {"5 + 20 cm", "25 cm"},
        {"5. in kg", "5 kg"},
        {"weight 5 in kg", "5 kg"},
        {"5 kg flour * 2", "10 kg"},
    });
}

// A word that names nothing (no variable, unit, function or phrase) standing as an operand gives
// the line no result: what was computed without it would be a guess.
TEST_F(UnitArithmetic, WordsThatNameNothingAreNoOperands)
{
    expectRows({
        {"rent = 1450\nrnet * 12", ""},
        {"fuel * 1.89", ""},
        {"fuel =\nfuel * 1.89", ""},
        {"subtotal: 40\n8.25% of subtotal", ""},
        {"12 * rnet", ""},
        {"Rent: rnet * 12", ""},
        {"Coffee - 3.50", ""},
        {"10 of subtotal", ""},
        {"rent monthly * 12", ""},
        {"2 * rate * 10", ""},
        {"(rnet) * 12", ""},
        {"12 * (1 + rnet)", ""},
        // A failed calculation in brackets is no operand either.
        {"5 * ()", ""},
        {"10 + (2 ** 3)", ""},
        // Words after a number, labels, comments and names stay as they are.
        {"rent = 1450\nrent * 12", "17,400"},
        {"Rent: 1200 * 2", "2,400"},
        {"5 apples * 2", "10"},
        {"Paid 50 - 10", "40"},
        {"\"rent\" 1450 * 12", "17,400"},
        {"sqrt 16 * 2", "8"},
        {"5 km + 3 km // both ways", "8 km"},
        // A sign written against its number, and words around an operator word, read as text.
        {"Balance -200", "-200"},
        {"Refund\t+50", "50"},
        {"Dinner with friends 45", "45"},
        {"Cost of tickets 120", "120"},
    });
}

TEST_F(UnitArithmetic, MicroSignNamesTheMicroPrefix)
{
    expectRows({
        {"5 \u00B5m in mm", "0.01 mm"},
        {"5 \u03BCm in mm", "0.01 mm"},
        {"250 \u00B5s in ms", "0.25 ms"},
        {"3 \u00B5g", "3 \u03BCg"},
        {"2 \u00B5l + 2 \u03BCl", "4 \u03BCl"},
        {"1000000 \u00B5m2 in mm2", "1 mm²"},
    });
}
