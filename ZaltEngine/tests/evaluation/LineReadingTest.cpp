// Lines as people write them, through the whole calculator. Each table is one rule of reading.
#include "ShownLinesFixture.h"

using namespace zalt;

namespace {
class LineReading : public zalt::testing::ShownLinesTest {};
} // namespace

// A capital K apart from its number is the kelvin; the thousand needs the letter glued to the
// number. A scale word that names no unit stays the scale apart too.
TEST_F(LineReading, CapitalKApartIsTheKelvin)
{
    expectRows({
        {"300 K in °C", "26.85 °C"},
        {"0 K in °F", "-459.67 °F"},
        {"5 K", "5 K"},
        {"273.15 K + 10 °C", "10 °C"},
        {"120K", "120,000"},
        {"$5K", "$5,000"},
        {"2.5K + 1", "2,501"},
        {"120k", "120,000"},
        {"5 k", "5,000"},
        {"1.5 bn", "1,500,000,000"},
        // Bytes keep their capital K.
        {"1 KB in bit", "8,000 bit"},
    });
}

// "fl oz" is the US fluid ounce, a volume; "oz" alone the ounce of weight; "fl" alone no unit.
TEST_F(LineReading, FluidOunce)
{
    expectRows({
        {"8 fl oz in ml", "236.59 ml"},
        {"16 fl oz", "16 fl oz"},
        {"1 cup in fl oz", "8 fl oz"},
        {"2 fluid ounces + 1 tbsp in ml", "73.93 ml"},
        {"4 oz in g", "113.4 g"},
        {"8 fl oz in g", ""},
        {"5 fl in ml", ""},
    });
}

// A whole number, a space and a proper fraction is a mixed number; a whole number beside any
// other fraction gives nothing rather than one of its numbers.
TEST_F(LineReading, MixedNumbers)
{
    expectRows({
        {"1 1/2", "1.5"},
        {"1 1/2 cup", "1.5 cup"},
        {"2 3/4 cup in ml", "650.62 ml"},
        {"3 1/2 hours in min", "210 min"},
        {"10 1/2 kg + 500 g", "11,000 g"},
        {"-1 1/2", "-1.5"},
        {"2 * 1 1/2", "3"},
        {"1 1/2 - 1/2", "1"},
        {"flour = 2 1/4 cups\nflour * 2", "4.5 cup"},
        {"1 3/2", ""},
        {"1 250/500", ""},
        {"10 000/4", "2,500"},
        {"3/4 cup", "0.75 cup"},
    });
}

// A "!" right after a number or a closing bracket is the factorial of the function table, and
// binds before every operator. Apart from its number, or doubled, it is no factorial.
TEST_F(LineReading, Factorial)
{
    expectRows({
        {"5!", "120"},
        {"5! + 1", "121"},
        {"0!", "1"},
        {"(2 + 1)!", "6"},
        {"2 ^ 3!", "64"},
        {"-3!", "-6"},
        {"10 - 3! * 2", "-2"},
        {"5! / 3!", "20"},
        {"x = 4!\nx + 1", "25"},
        {"0.5!", "0.89"},
        {"3!!", ""},
        {"5 !", "5"},
    });
}

// A fraction before "of" takes that part of the amount, as a percentage does: a written fraction
// of whole numbers or a fraction word. Elsewhere the words stay words and the fraction a division.
TEST_F(LineReading, FractionsBeforeOf)
{
    expectRows({
        {"half of 90", "45"},
        {"1/3 of 90", "30"},
        {"a third of 90", "30"},
        {"a quarter of 90", "22.5"},
        {"two thirds of $30", "$20"},
        {"three quarters of 2 kg", "1.5 kg"},
        {"10 + 1/4 of 80", "30"},
        {"rent = 1200\nhalf of rent", "600"},
        {"Half of (10 + 20)", "15"},
        {"half of what is 10", "20"},
        {"half of", ""},
        {"1/0 of 90", ""},
        {"1.5/3 of 90", ""},
        {"half price $10", "$10"},
    });
}

// Two values that nothing joins (no operator, no compound unit, no date with its time, no
// function, no label) give the line no value, rather than the first one's. So do such values
// inside a bracket or an operand, and an assignment of them assigns nothing. A unit set apart from
// the number before it and written against the number after it is the second number's.
TEST_F(LineReading, ValuesSideBySideGiveNothing)
{
    expectRows({
        {"Room 12 $80", ""},
        {"2 tickets $45", ""},
        {"Invoice 2024-001 $300", ""},
        {"Apt 4 rent 1200", ""},
        {"3 5", ""},
        {"10 20 30", ""},
        {"12 % 5", ""},
        {"$20 for 3 people", ""},
        {"March 5 3 days", ""},
        {"3 days March 5", ""},
        {"Form 1040 due April 15", ""},
        {"March 5 3", ""},
        {"Mortgage 30 years 4.5%", ""},
        {"5 kg 3 m", ""},
        {"(3, 7)", ""},
        {"max(3, 7)", ""},
        {"(3 5) * 2", ""},
        {"2 + 3 5", ""},
        {"(2) 3", ""},
        {"a = 3 5\na", ""},
        {"from March 5 to March 8", ""},
        {"8:00 to 17:30", ""},
        // What joins them stays.
        {"2 hours 30 min", "150 min"},
        {"5 feet 3 inches in cm", "160.02 cm"},
        {"1 m 50 cm", "150 cm"},
        {"Rent: 1200", "1,200"},
        {"Room 12: $80", "$80"},
        {"3 people * $20", "$60"},
        {"2 (3)", "6"},
        {"1 000 000", "1,000,000"},
        {"10 $", "$10"},
        {"$5", "$5"},
        {"5 apples", "5"},
        {"a = 3\na 2", ""},
    });
}

// Digits written against the letters of a word are part of the word ("Q3", "IPv4", "B12"), so the
// word is neither a number nor a unit beside one. A word the tables know whole stays what it
// names, and so do letters written before a number: a currency, a function, an operator word,
// the "x" of a product, a variable's name.
TEST_F(LineReading, DigitsAgainstLettersArePartOfTheWord)
{
    expectRows({
        {"Q3 revenue 12000", "12,000"},
        {"v2 release 300", "300"},
        {"v2.5 release 300", "300"},
        {"IPv4 192", "192"},
        {"AA100 flight 300", "300"},
        {"B12 vitamins 15", "15"},
        {"mp3 player 40", "40"},
        {"Win10 license 100 + 20", "120"},
        {"H2O 5 l", "5 l"},
        {"rent2 + 5", ""},
        // Known whole, or written before a number.
        {"10 m3", "10 m³"},
        {"5 km2 in m2", "5,000,000 m²"},
        {"5km", "5 km"},
        {"120K", "120,000"},
        {"USD100", "$100"},
        {"log2 8", "3"},
        {"10 mod3", "1"},
        {"3 x2", "6"},
        {"3x4", "12"},
        {"Q3 = 7\nQ3 * 2", "14"},
        {"x1 = 5\nx1 * 2", "10"},
        {"2 e5", ""},
    });
}

// A function given more numbers than it reads gives nothing rather than a result of some of
// them; so does a bracketed list given to a function of the table, whose order other tools take
// the other way round, and an unknown word before a bracket of several values. The forms the
// table reads stay.
TEST_F(LineReading, FunctionsGivenMoreThanTheyTake)
{
    expectRows({
        {"sqrt 16 4", ""},
        {"round(3.456, 2)", ""},
        {"abs(-5, 3)", ""},
        {"log(100, 10)", ""},
        {"root(3, 27)", ""},
        {"log 2 8 16", ""},
        {"max(3, 7)", ""},
        {"today 3", ""},
        {"10\nprev 2", ""},
        {"fromunix 1 2", ""},
        {"Total 5 sqrt 16 4", ""},
        {"sqrt 16 4 + 1", ""},
        // What the table reads.
        {"sqrt 16", "4"},
        {"sqrt(16)", "4"},
        {"round(2.5)", "3"},
        {"log 2 8", "3"},
        {"root 3 125 000", "50"},
        {"root(3)(27)", "3"},
        {"abs -2.5", "2.5"},
        {"sqrt 16 kg", "4 kg"},
        {"10\nprev * 2", "20"},
    });
}

// Words between values that join them otherwise: a bracket of prose is a note, no factor; a unit
// after a rate word ("per", "a") measures the rate, not the number; the values of one amount in
// several units stand apart only by white space, commas or "and".
TEST_F(LineReading, WordsBetweenValuesKeepThemApart)
{
    expectRows({
        {"Rent 1200 (incl. 50 water)", ""},
        {"Phone bill 45 (2 lines)", ""},
        {"2 (3 m)", "6 m"},
        {"Insurance 1,200 per year", "1,200"},
        {"Gym 40 a month", "40"},
        {"$5 per kg * 2 kg", "$10"},
        {"5 apples kg", "5 kg"},
        {"2 big cups", "2 cup"},
        {"Wed 8 hours lunch 30 min", ""},
        {"1 hour and 30 minutes", "90 min"},
        {"5 ft, 3 in", "63 in"},
    });
}
