// The catalogue of the rules of reading (the files of Reading/, ZaltEngine/READING.md): lines as
// people write them, through the whole calculator, one table per rule. A rule gives the same
// answer wherever its line stands: alone, as an operand, in a bracket and through the grand total.
// A line a rule refuses shows nothing and says why; expectRefusedEverywhere() checks all four
// places at once, the other rows name their places.
#include "ShownLinesFixture.h"

#include "Reading/Operands.h"

using namespace zalt;

namespace {
// Every line of the catalogue's tables is read again with the white space around its operator
// marks taken out and doubled, and must show the same (Respacing.h).
class LineReading : public zalt::testing::ShownLinesTest {
protected:
    static void SetUpTestSuite()
    {
        ShownLinesTest::SetUpTestSuite();
        s_checksSpacing = true;
    }
    static void TearDownTestSuite()
    {
        s_checksSpacing = false;
        ShownLinesTest::TearDownTestSuite();
    }
};
} // namespace

// Two values that nothing joins (no operator, no compound unit, no date with its time, no
// function, no label) give no value rather than the first one's; so does a span of two dates or
// times. A unit set apart from the number before it and written against the number after it is
// the second number's. What joins values stays.
TEST_F(LineReading, ValuesSideBySide)
{
    expectRefusedEverywhere("values side by side",
                            {"Room 12 $80", "2 tickets $45", "Invoice 2024-001 $300", "Apt 4 rent 1200",
                             "3 5", "10 20 30", "12 % 5", "$20 for 3 people", "March 5 3 days",
                             "3 days March 5", "Form 1040 due April 15", "March 5 3", "5 kg 3 m", "(3, 7)",
                             "(3 5) * 2", "(2) 3", "8:00 to 17:30", "from March 5 to March 8",
                             "5'11\" in cm"});
    expectRows({
        {"2 + 3 5", "", "values side by side"},
        // An assignment of them assigns nothing: the name stays a word.
        {"a = 3 5", "", "values side by side"},
        {"a = 3 5\na", "", ""},
        {"a = 3\na 2", "", "values side by side"},
        // A first value that is no amount: a function that got no number, a unit apart.
        {"sqrt sqrt 16", "", "a function without a result"},
        {"USD 5 kg", "", "a word apart from its number"},
        // What joins them stays.
        {"2 hours 30 min", "150 min", ""},
        {"5 feet 3 inches in cm", "160.02 cm", ""},
        {"1 m 50 cm", "150 cm", ""},
        {"Rent: 1200", "1,200", ""},
        {"Room 12: $80", "$80", ""},
        {"3 people * $20", "$60", ""},
        {"2 (3)", "6", ""},
        {"1,000,000", "1,000,000", ""},
        {"10 $", "$10", ""},
        {"$5", "$5", ""},
        {"5 apples", "5", ""},
        {"to March 8", "3/8/26", ""},
    });
    expectTotals({{"10\nRent: 1200\n5", "1,215"}, {"10\n2 (3)\n5", "21"}});
}

// A hyphen with no space on either side and a letter beside it joins one word, of which no part
// is a constant, an operator word, a number or a unit. Where every part is a value (a number, a
// variable, a constant) the hyphen is a minus; between digits it always is.
TEST_F(LineReading, HyphenJoinedWords)
{
    expectReadAs({
        {"X-ray 85", "85"},
        {"Off-peak fare 12.50", "12.50"},
        {"In-store pickup 5", "5"},
        {"E-bike 1,200", "1,200"},
        {"e-book 8.99", "8.99"},
        {"3-way switch 12", "12"},
        {"5-star hotel 120", "120"},
        {"COVID-19 test 50", "50"},
        {"Top-up $20", "$20"},
        {"1.5-inch pipe 12", "12"},
        {"Paris\u2013Berlin train 89", "89"},
        {"Mon-Fri 40 - 5", "40 - 5"},
        // Against a word on one side only, apart from the other.
        {"In- and output 12", "12"},
        {"Fee -discount 12", "12"},
        {"'s-Hertogenbosch-'s-Gravenhage 12", "12"},
        // A "+" or an "&" written as a hyphen is.
        {"C++ course 49", "49"},
        {"Tom&Jerry box 12", "12"},
        {"I/O card 35", "35"},
        {"Tickets 65+'ers 12", "12"},
        {"R+D budget 5,000", "5,000"},
        // A unit right after a hyphen, or with no number before it, is a compound word's.
        {"1.5-inch pipe 12", "12"},
        {"10-km run 45 min", "45 min"},
        {"F-150 truck 45000", "45000"},
        {"Vitamin B-12 5 mg", "5 mg"},
        // Where each side is a value, the mark is the operator it is with spaces around it.
        {"10 km-5 km", "10 km - 5 km"},
        {"5 h-30 min", "5 h - 30 min"},
        {"Budget 500 USD-120 USD", "500 USD - 120 USD"},
        {"20\u00B0C+5\u00B0C", "20 \u00B0C + 5 \u00B0C"},
        {"5 kg+2 kg", "5 kg + 2 kg"},
        {"3+sqrt 16", "3 + sqrt 16"},
        {"-sqrt 4", "- sqrt 4"},
        {"-cos 0", "- cos 0"},
        {"sin 30/cos 60", "sin 30 / cos 60"},
        {"-sqrt(4)", "- sqrt(4)"},
        {"Haircut 35+tip 7", "35 + 7"},
        {"sqrt 16-sqrt 9", "sqrt 16 - sqrt 9"},
    });
    expectRows({
        {"a = 3\nb = 1\na-b", "2", ""},
        {"pi-e", "0.42", ""},
        {"x = 4\nx-1", "3", ""},
        {"1,200-350", "850", ""},
        {"Delivery 5-7 days", "-2 d", ""},
        {"10kg-2kg", "8 kg", ""},
        // The minus sign is written as the operator only: it joins no word.
        {"2\u2212y", "", "unread word as operand"},
        {"2-y", "", ""},
        {"x = 5\n10 -x", "5", ""},
        {"x = 5\nx- 1", "4", ""},
        {"Rent 1200 -discount", "1,200", ""},
        {"a = 3\nb = 1\na+b", "4", ""},
        {"5&3", "1", ""},
        {"1e+5", "1E5", ""},
        {"2 with Demi- 85", "", "values side by side"},
        // Without a variable of that name the word is one: no value, no sign.
        {"x-1", "", ""},
    });
    expectTotals({{"X-ray 85\nE-bike 1,200\n5-star hotel 120", "1,405"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"E-Bike 1.200", "1.200"},
                    {"Röntgen-Aufnahme 85,50", "85,50"},
                    {"10,5 km-5 km", "10,5 km - 5 km"},
                    {"Friseur 35+Trinkgeld 7", "35 + 7"}},
         .rows = {{"1.200-350", "850", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Aller-retour 45,50", "45,50"},
                    {"Porte-monnaie 12", "12"},
                    {"10,5 km-5 km", "10,5 km - 5 km"},
                    {"Coiffeur 35+pourboire 7", "35 + 7"}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Auto-lavado 12,50", "12,50"},
                    {"E-bike 1.200", "1.200"},
                    {"10,5 km-5 km", "10,5 km - 5 km"},
                    {"Peluquería 35+propina 7", "35 + 7"}}},
    });
}

// Letters or words joined by "&", with or without spaces, are a name, whatever their letters are
// as units or constants; "&" is an operator only between numbers, variables and brackets.
TEST_F(LineReading, AmpersandNames)
{
    expectReadAs({
        {"R&D budget 5,000", "5,000"},
        {"R&B night 20", "20"},
        {"Fish & chips 12.50", "12.50"},
        {"G&T 8.50", "8.50"},
        {"AT&T bill 45", "45"},
        {"B & B 80", "80"},
        {"Tom & Jerry & Co 12", "12"},
    });
    expectRows({
        {"5&3", "1", ""},
        {"5 & 3", "1", ""},
        {"x = 6\nx & 3", "2", ""},
        {"x = 6\nx&3", "2", ""},
        {"(6) & 3", "2", ""},
        {"Fish & 3", "3", ""},
        {"pi & 3", "", "values side by side"},
    });
    expectTotals({{"R&D budget 5,000\nFish & chips 12.50", "5,012.5"}});
    expectInLocales({
        {.locale = QLocale(QLocale::English, QLocale::UnitedKingdom),
         .rows = {{"M&S voucher \u00A325 * 2", "\u00A350", ""},
                  {"M & S voucher \u00A325 * 2", "\u00A350", ""}}},
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"Fisch & Pommes 12,50", "12,50"}, {"H&M Gutschein 25", "25"}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Poisson & frites 12,50", "12,50"}, {"R&D budget 5 000", "5000"}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Pescado & patatas 12,50", "12,50"}, {"I+D presupuesto 5.000", "5.000"}}},
    });
}

// White space groups the digits of a number only where the locale's own grouping mark is a space;
// elsewhere two numbers written apart are two values, side by side, never one number.
TEST_F(LineReading, WhiteSpaceBetweenDigits)
{
    expectRefusedEverywhere("values side by side", {"Room 12 180", "Flight BA 287 120", "1 000 000",
                                                    "12 345.5", "Squat 5 x 5 100 kg"});
    expectRows({
        {"1,000,000", "1,000,000", ""},
        {"Room 12: 180", "180", ""},
        {"Room 12 $180", "", "values side by side"},
        {"log 2 8", "3", ""},
        {"1 1/2", "1.5", ""},
        // Three digits after white space are a fraction's numerator, no group of the whole.
        {"1 250/500", "1.5", ""},
    });
    expectTotals({{"10\nRoom 12 180\n5", "15"}, {"10\n1,000\n5", "1,015"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "values side by side",
         .refused = {"Zimmer 12 180", "1 000 000"},
         .rows = {{"1.000.000", "1.000.000", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "values side by side",
         .refused = {"Habitación 12 180", "1 000"},
         .rows = {{"1.000", "1.000", ""}}},
    });
    {
        // French groups digits with a space: the groups after white space are one number.
        InLocale french(QLocale(QLocale::French, QLocale::France));
        expectReadAs({{"Loyer 1 250,50", "1250,50"}, {"Chambre 12 180", "12180"}, {"1 000 000", "1000000"}});
        expectRows({
            {"1 250,50", "1\u202F250,5", ""},
            {"12 345 + 1", "12\u202F346", ""},
            {"1 250/500", "", "ambiguous mixed number"},
            {"1234 567", "", "values side by side"},
        });
    }
}

// A colon between two digits is part of what it joins, never the end of a label: a ratio is no
// label before its second number, and a time after a label's colon stays a time.
TEST_F(LineReading, ColonsBetweenDigits)
{
    expectRefusedEverywhere("values side by side", {"Mortar mix 1:4", "Ratio 16:9 screen 200"});
    expectRows({
        {"Time: 10:30", "10:30\u202FAM", ""},
        {"1:10", "1:10\u202FAM", ""},
        {"Rent: 1200", "1,200", ""},
        {"Room 12: 80", "80", ""},
        {"Flight 10:30: $80", "$80", ""},
    });
    expectTotals({{"10\nMortar mix 1:4\n5", "15"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "values side by side",
         .refused = {"Mörtel 1:4"},
         .rows = {{"Miete: 1.200", "1.200", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "values side by side",
         .refused = {"Mortier 1:4"}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "values side by side",
         .refused = {"Mortero 1:4"}},
    });
}

// A comma followed by white space between two values is a list mark, and a sign after it is the
// next value's sign: the values stand side by side, never one subtracted from the other. A comma
// without white space, or a sign with no value before the comma, is no list.
TEST_F(LineReading, ListMarks)
{
    expectRefusedEverywhere("values side by side",
                            {"Scores 7, -1", "Coordinates 51.5, -0.12", "(3, -7)", "Balance 1,200, -50",
                             "Temps -3, -7, +2", "7, - 1", "Scores 7, -1 + 1", "Rooms 2, +1 $80"});
    expectRows({
        // After a label.
        {"Coordinates: 51.5, -0.12", "", "values side by side"},
        {"Balance: 1,200, -50", "", "values side by side"},
        {"7 - 1", "6", ""},
        {"Balance -200", "-200", ""},
        {"Change, -5", "-5", ""},
        {"(7, 8) - 1", "", "values side by side"},
        {"x = 7, -1\nx", "", ""},
    });
    {
        InLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectRefusedEverywhere("values side by side", {"Werte 7, -1", "Kontostand 1.200,50, -50"});
        expectRows({{"3,5 - 1", "2,5", ""}});
    }
    {
        InLocale indian(QLocale(QLocale::English, QLocale::India));
        expectRefusedEverywhere("values side by side", {"Balance 1,20,000, -5,000"});
        expectRows({{"1,20,000 - 5,000", "1,15,000", ""}});
    }
}

// An operator word with no value on its left, after words or before one, is prose: the line gives
// the amount after it. Against its value at the start it is an operator without its left operand,
// never a sign: no negative number. Signs written as signs stay signs; after a value an operator
// word is an operator.
TEST_F(LineReading, OperatorWordsInLabels)
{
    expectReadAs({
        {"Tea without sugar 2.50", "2.50"},
        {"Room without breakfast 89", "89"},
        {"Without VAT 100", "100"},
        {"Price minus discount 20", "20"},
        {"Balance minus 200", "200"},
        {"Cost of living 1200", "1200"},
        {"Burger plus fries 8.90", "8.90"},
        {"Tea without sugar $2.50", "$2.50"},
        {"Salary minus tax 2,000 - 500", "2,000 - 500"},
        {"Bread 2 + Tea without sugar 2.50", "2 + 2.50"},
    });
    expectRefusedEverywhere("operand missing", {"minus 5", "without 20", "2 * minus 3", "10 - minus 3"});
    expectRows({
        {"Price: minus 20", "", "operand missing"},
        {"tea = Tea without sugar 2.50\ntea * 2", "5", ""},
        {"5 minus 3", "2", ""},
        {"100 without 20%", "80", ""},
        {"20% of 50", "10", ""},
        {"-5", "-5", ""},
        {"- 5", "-5", ""},
        {"2 * -3", "-6", ""},
        {"plus 5", "5", ""},
        // A word right beside it makes it prose, after a value too.
        {"5 apples with friends", "5", ""},
    });
    {
        InLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectReadAs({{"Tea without sugar 2,50", "2,50"}, {"Price minus discount 1.200", "1.200"}});
        expectRefusedEverywhere("operand missing", {"minus 2,5"});
    }
    {
        InLocale indian(QLocale(QLocale::English, QLocale::India));
        expectReadAs(
            {{"Room without breakfast 2,500", "2,500"}, {"Price minus discount 1,20,000", "1,20,000"}});
        expectRefusedEverywhere("operand missing", {"minus 1,20,000"});
    }
}

// An operator written as a word takes its role only with a value right beside it on each side;
// with a word nothing reads beside it, it is prose, so the values around it stand side by side.
// A sign keeps its reading: words before an operand's number are its label.
TEST_F(LineReading, OperatorWordsBetweenValues)
{
    expectRefusedEverywhere("values side by side",
                            {"Dinner for 2 with wine 85", "Table for 4 without drinks 120",
                             "3 nights with breakfast 270", "Tea 3 with milk 1"});
    // An arithmetic word after a value reads the word after it as its operand.
    expectRefusedEverywhere("unread word as operand", {"2 plus tax 5", "4 times a week 20"});
    expectReadAs({{"Salary 3000 without bonus", "3000"}, {"Wine with dinner 12", "12"}});
    expectRows({
        {"3 with 4", "7", ""},
        {"3 times 4", "12", ""},
        {"10 mod 4", "2", ""},
        {"price = 40\n20% of price", "8", ""},
        {"x = 5\ny = 2\nx times y", "10", ""},
        {"3 with (1 + 1)", "5", ""},
        {"2 with sqrt 16", "6", ""},
        {"Rent 1200 + parking 50", "1,250", ""},
        {"10 - discount 3", "7", ""},
        {"(Dinner for 2 with wine 85)", "", "values side by side"},
    });
    expectTotals({{"10\nDinner for 2 with wine 85\n5", "15"}, {"10\n3 with 4\n5", "22"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "values side by side",
         .refused = {"Essen für 2 with Wein 85,50"},
         .rows = {{"3,5 with 4", "7,5", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "values side by side",
         .refused = {"Dîner pour 2 with vin 85,50"},
         .rows = {{"3,5 plus 4", "7,5", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "values side by side",
         .refused = {"Cena para 2 with vino 85,50"},
         .rows = {{"1.200 minus 200", "1.000", ""}}},
    });
}

// Words, then "of", then a value size the value, and where the engine reads no phrase in those
// words the line gives nothing: a sizing word is never dropped. "of" beside a value always takes
// part of it; only between words is it prose.
TEST_F(LineReading, WordsThatSizeBeforeOf)
{
    expectRefusedEverywhere("unread word as operand",
                            {"three fifths of 250", "three eighths of 64", "most of 250",
                             "Pack of 6 with lids 12", "8.25% of subtotal"});
    expectRows({
        {"half of 90", "45", ""},
        {"a quarter of 90", "22.5", ""},
        {"two thirds of $30", "$20", ""},
        {"1/3 of 90", "30", ""},
        {"20% of 50", "10", ""},
        {"Cost of living 1200", "1,200", ""},
    });
    expectTotals({{"10\nthree fifths of 250\n5", "15"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "unread word as operand",
         .refused = {"drei Fünftel of 250,5"}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "unread word as operand",
         .refused = {"trois cinquièmes of 250,5"}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "unread word as operand",
         .refused = {"tres quintos of 250,5"}},
    });
}

// A unit word or letter before a number belongs to it only when it is money; any other, with no
// number on its left, is prose. Units after their number and conversion targets are untouched.
TEST_F(LineReading, UnitsInLabels)
{
    expectReadAs({
        {"Size M shirt 25", "25"},
        {"Vitamin D 12.99", "12.99"},
        {"Type C cable 9.99", "9.99"},
        {"Gate B 12", "12"},
        {"Size L 30", "30"},
        {"MB pro 1999", "1999"},
        {"Max HR 220 - 45", "220 - 45"},
        {"kg 5 m", "5 m"},
        {"Vitamin C 500 mg", "500 mg"},
        {"Socks 5 + Size M shirt 25", "5 + 25"},
    });
    expectRows({
        {"Price $12", "$12", ""},
        {"Price USD 12", "$12", ""},
        {"Rent EUR 1,200", "\u20AC1,200", ""},
        {"\u20AC12", "\u20AC12", ""},
        {"5 kg", "5 kg", ""},
        {"5 feet 3 inches", "63 in", ""},
        {"5 km in m", "5,000 m", ""},
        {"Gas 40 liters 1.85", "", "values side by side"},
    });
    // The grand total of a shopping list takes no unit from a size or a vitamin.
    expectTotals({{"Size M shirt 25\nSocks 5\nJeans 40", "70"}, {"Vitamin D 12.99\nSize L 30", "42.99"}});
    {
        InLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectReadAs({{"Vitamin D 12,99", "12,99"}, {"Größe M Hemd 25", "25"}});
        expectRows({{"Preis EUR 12,50", "\u20AC12,50", ""}});
    }
    {
        InLocale indian(QLocale(QLocale::English, QLocale::India));
        expectReadAs({{"Size M kurta 1,250", "1,250"}, {"Vitamin D 1,200", "1,200"}});
        expectRows({{"Kurta INR 1,250", "\u20B91,250", ""}});
    }
}

// Right before its number, with nothing but white space between, money is a currency sign or a
// code in capitals; a currency written as an ordinary word, or with words between it and its
// number, is prose. After a number names and codes keep their meaning.
TEST_F(LineReading, MoneyBeforeItsNumber)
{
    expectReadAs({
        {"Hair gel 6.99", "6.99"},
        {"Top up 20", "20"},
        {"Pen refill 1.20", "1.20"},
        {"Mop and bucket 15", "15"},
        {"All day parking 12", "12"},
        {"Bob owes 40", "40"},
        {"Sterling silver chain 45", "45"},
        {"PHP course 49", "49"},
        {"AMD chip 199", "199"},
        {"euro 5", "5"},
        {"Hair gel 24 * $3.20", "24 * $3.20"},
    });
    expectRows({
        {"GEL 5", "5 GEL", ""},
        {"USD 5", "$5", ""},
        {"Price USD 12", "$12", ""},
        {"$ 5", "$5", ""},
        {"\u20AC12", "\u20AC12", ""},
        {"R$ 50", "50 BRL", ""},
        {"USD100", "$100", ""},
        {"10 + EUR 3", "\u20AC13", ""},
        {"Hair gel 24 * $3.20", "$76.80", ""},
        // After a number, names and codes keep their meaning.
        {"5 dollars", "$5", ""},
        {"20 eur", "\u20AC20", ""},
        // A code written as a word of the language is that word: "gel".
        {"12 gel", "12", ""},
        {"12 GEL", "12 GEL", ""},
    });
    expectTotals({{"Sterling silver chain 45\nWatch $120", "$165"}, {"Hair gel 6.99\nTop up 20", "26.99"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"Haar gel 6,99", "6,99"}, {"Sterling Silber 45", "45"}},
         .rows = {{"EUR 12,50", "\u20AC12,50", ""}, {"12,50 eur", "\u20AC12,50", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Gel douche 6,99", "6,99"}},
         .rows = {{"EUR 12,50", "\u20AC12,50", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Gel de ducha 6,99", "6,99"}, {"Top manta 20", "20"}},
         .rows = {{"EUR 12,50", "\u20AC12,50", ""}}},
    });
}

// A unit written as one letter belongs only to the number right before it or to a conversion;
// after a word it is prose. A unit of two letters or more keeps the number before the words.
TEST_F(LineReading, OneLetterUnits)
{
    expectReadAs({
        {"Jeans 40 size L", "40"},
        {"Gloves 12 size S", "12"},
        {"Concert ticket 45 row D", "45"},
        {"Seat 12 gate B", "12"},
        {"Jeans 40 size L + 5", "40 + 5"},
    });
    expectRows({
        {"40 L", "40 l", ""},
        {"40L", "40 l", ""},
        {"5 gal in L", "18.93 l", ""},
        {"2 L in ml", "2,000 ml", ""},
        {"5 apples kg", "5 kg", ""},
        {"(40) L", "40 l", ""},
        {"Jeans 40 size L in ml", "", "a count of things given a unit"},
    });
    expectTotals({{"Jeans 40 size L\nGloves 12 size S", "52"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"Jeans 40 Größe L", "40"}, {"Milch 1,5 Flasche L", "1,5"}},
         .rows = {{"1,5 L", "1,5 l", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Jean 40 taille L", "40"}},
         .rows = {{"1,5 L", "1,5 l", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Vaqueros 40 talla L", "40"}},
         .rows = {{"1,5 L", "1,5 l", ""}}},
    });
}

// A constant written as one letter after a word of a label is the label's: no bracket after it
// multiplies it. Alone, or beside an operator, it is the constant.
TEST_F(LineReading, OneLetterConstants)
{
    expectReadAs({
        {"Vitamin E (12.5)", "12.5"},
        {"Type R (12.5)", "12.5"},
        {"Room R (12.5)", "12.5"},
        {"Vitamin E 12.5", "12.5"},
        {"Vitamin e 12.5 + 1", "12.5 + 1"},
    });
    expectRows({{"E (2)", "5.44", ""}, {"2 * e", "5.44", ""}, {"r", "8.31", ""}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany), .readAs = {{"Vitamin E (12,5)", "12,5"}}},
        {.locale = QLocale(QLocale::French, QLocale::France), .readAs = {{"Vitamine E (12,5)", "12,5"}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain), .readAs = {{"Vitamina E (12,5)", "12,5"}}},
    });
}

// An arithmetic word right after a value asks for an operation: where its operand is a word
// nothing reads, the line gives nothing, never the first value alone. Words of prose after an
// amount stay prose.
TEST_F(LineReading, OperatorWordsAfterValues)
{
    expectRefusedEverywhere("unread word as operand",
                            {"Tax 8% on subtotal", "30% off list price", "Rent 1,200 minus deposit",
                             "Hours 38 times rate", "8.25% of subtotal", "10 of subtotal", "5 mod n"});
    expectRows({
        {"a = 3 5\n10 times a", "", "unread word as operand"},
        {"a = 3 5\n20% on a", "", "unread word as operand"},
        {"rate = 4\nHours 38 times rate", "152", ""},
        {"5% on 30", "31.5", ""},
    });
    expectReadAs({
        {"Lunch 12.50 with Tom", "12.50"},
        {"35 by card", "35"},
        {"Tips 5 or so", "5"},
        {"5 kg of flour", "5 kg"},
        {"Salary 3000 without bonus", "3000"},
    });
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "unread word as operand",
         .refused = {"Miete 1.200 minus Kaution", "Steuer 8% on Zwischensumme"},
         .readAs = {{"Mittag 12,50 with Tom", "12,50"}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "unread word as operand",
         .refused = {"Loyer 1 200 minus caution", "Taxe 8% on sous-total"},
         .readAs = {{"Déjeuner 12,50 with Tom", "12,50"}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "unread word as operand",
         .refused = {"Alquiler 1.200 minus fianza", "Impuesto 8% on subtotal"},
         .readAs = {{"Almuerzo 12,50 with Tom", "12,50"}}},
    });
}

// A unit's or currency's symbol or code, or a numeral system's word, that is a word of the line's
// language in the case written is that word, after a number, after a conversion word and after
// words; written as the symbol or code is written it keeps its role. A unit's abbreviation the
// engine reads only in another form gives nothing rather than the bare number. A prefixed symbol
// nobody writes is no unit at all.
TEST_F(LineReading, SymbolsThatAreWords)
{
    expectReadAs({
        {"Coffee 4.50 at Starbucks", "4.50"},
        {"Lunch 12.5 for all", "12.5"},
        {"Gift 25 for Al", "25"},
        {"Lunch 12.5 bob downtown", "12.5"},
        {"Paid 12 for Top cable", "12"},
    });
    expectRefusedEverywhere("unknown unit: all", {"Tickets 30 in all"});
    expectRefusedEverywhere("unknown unit: Bob", {"Paid 12.5 to Bob"});
    expectRefusedEverywhere("unknown unit: Oct", {"Rent 800 in Oct"});
    expectRows({
        {"12.5 in dollars", "$12.50", ""},
        {"5 kg of flour", "5 kg", ""},
        {"2 h", "2 h", ""},
        {"12.5 ALL", "12.50 ALL", ""},
        {"SALE ALL 25", "25 ALL", ""},
        {"8 in oct", "0o10", ""},
        {"5 ms", "5 ms", ""},
        {"5 attometres", "5 am", ""},
        {"5 ks", "5", ""},
    });
    expectTotals({{"Lunch 12.5 for all\nGift 25 for Al", "37.5"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "unknown unit: Sek",
         .refused = {"Pause 30 Sek"},
         .readAs = {{"Miete 800 am Ersten", "800"}, {"Kaffee 3,5 am Bahnhof", "3,5"}, {"Tee 2,5 Top", "2,5"}},
         .rows = {{"Pause 30 Min", "30 min", ""},
                  {"Pause 2 Std", "", "unknown unit: Std"},
                  {"5 SEK", "5 SEK", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Vin 8 pour ils", "8"}, {"Mur 12,5 gel", "12,5"}},
         .rows = {{"8 ILS", "8 ILS", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Taxi 12,5 al aeropuerto", "12,5"}, {"Bebida 5 con ron", "5"}},
         .rows = {{"5 RON", "5 RON", ""}}},
    });
}

// The reviewed list of the words that take a role before a number is English and holds in every
// locale; a word of it that is a common word of the line's language with another meaning takes
// its role there only as a call.
TEST_F(LineReading, CommonWordsOfALanguage)
{
    expectRows({{"sin 30", "0.5", ""}, {"half 50", "25", ""}, {"round 12.5", "13", ""}, {"tan 45", "1", ""}});
    expectInLocales({
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Precio sin 100", "100"}, {"Café sin 2,5", "2,5"}, {"Tan 12,5", "12,5"}},
         .rows = {{"sin(30)", "0,5", ""}, {"2 * sin(30)", "1", ""}, {"triple 5", "15", ""}}},
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"Half 12,5 + 2,5", "12,5 + 2,5"}, {"Double 12,5", "12,5"}},
         .rows = {{"half(50)", "25", ""}, {"sin 30", "0,5", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Round 12,5", "12,5"}},
         .rows = {{"round(12,5)", "13", ""}, {"double 12,5", "25", ""}}},
    });
}

// A zone's own name before "time" or "now" is that zone; a word before them that is read as no
// place gives nothing, never the local time under another place's name.
TEST_F(LineReading, ZonesBeforeTime)
{
    expectRows({
        {"Europe/Berlin time", "9:00\u202FAM", ""},
        {"Asia/Tokyo time", "5:00\u202FPM", ""},
        {"America/Argentina/Buenos_Aires time", "5:00\u202FAM", ""},
        {"Europe/Berlin now", "9:00\u202FAM", ""},
        {"(Asia/Tokyo time) + 1 h", "6:00\u202FPM", ""},
        {"10:00 in Asia/Tokyo", "6:00\u202FPM", ""},
        {"CET time", "9:00\u202FAM", ""},
    });
    expectRefusedEverywhere("place not found: Europe/Atlantis", {"Europe/Atlantis time"});
    expectTotals({{"10\nAsia/Tokyo time\n5", "15"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany), .rows = {{"Asia/Tokyo time", "17:00", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France), .rows = {{"Asia/Tokyo time", "17:00", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain), .rows = {{"Asia/Tokyo time", "17:00", ""}}},
    });
}

// A unit after words after a number belongs to it, but where a preposition of the line's language
// stands between them: then it is a word of the phrase the preposition opens.
TEST_F(LineReading, UnitsAfterPrepositions)
{
    expectReadAs({{"Paid 12 for cable", "12"}, {"Gift 25 for cups", "25"}, {"Tip 5 at hours", "5"}});
    expectRows({{"5 apples kg", "5 kg", ""}, {"2 big cups", "2 cup", ""}, {"Gym 40 a month", "40", ""}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"Kaffee 3,5 mit Liter", "3,5"}, {"Bezahlt 12,5 an Meter", "12,5"}},
         .rows = {{"5 Flaschen Liter", "5 l", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Payé 12,5 pour litre", "12,5"}, {"Payé 12,5 à mile", "12,5"}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Pagado 12,5 para litre", "12,5"}, {"Pagado 12,5 a mile", "12,5"}}},
    });
}

// A function word followed by words that no rule reads, with a number further on, starts a label;
// so does a function that gives a moment of the present right before an amount. Aggregates alone
// and phrases a function reads keep their meaning.
TEST_F(LineReading, FunctionWordsInLabels)
{
    expectReadAs({
        {"Previous balance 1,200", "1,200"},
        {"Mean temp 21.5", "21.5"},
        {"Local beer 4.50", "4.50"},
        {"Time spent coding 3.5 h", "3.5 h"},
        {"Total time 2 h + 45 min", "2 h + 45 min"},
        {"Round trip 45", "45"},
        {"Floor area 45 m\u00B2", "45 m\u00B2"},
        {"Total cost $250", "$250"},
        {"Average speed 12 km", "12 km"},
        {"Today 5 km", "5 km"},
        {"Yesterday 8 km + 2 km", "8 km + 2 km"},
        {"today 3", "3"},
    });
    // A phrase a function reads is that function, never a label: its value wherever it stands.
    expectReadAs({
        {"round up 2.6", "3"},
        {"Round up 2.6 kg", "3 kg"},
        {"round down 2.6", "2"},
        {"round off 2.5", "3"},
        {"abs value -5", "5"},
        {"absolute value -5", "5"},
        {"absolute value of -5", "5"},
        {"Round up the team 5", "5"},
    });
    expectRows({
        {"10\n20\nsum", "30", ""},
        {"10\n20\nTotal: total", "30", ""},
        {"10\n20\navg", "15", ""},
        {"10\n20\nsum in EUR", "\u20AC30", ""},
        {"square root of 16", "4", ""},
        {"sqrt 16", "4", ""},
        {"sqrt sqrt 16", "", "a function without a result"},
        // Never the number after the words, which the function would have read.
        {"sqrt of 16", "", "operands that do not combine"},
        {"log of 100", "", "operands that do not combine"},
        {"today + 3 days", "3/31/26", ""},
    });
    expectTotals({{"Previous balance 1,200\nRent -800\nMean temp 21.5", "421.5"}});
    {
        InLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectReadAs({{"Mean temp 21,5", "21,5"}, {"Previous balance 1.200,50", "1.200,50"}});
        expectRefusedEverywhere("grouping marks that group no three digits",
                                {"Mean temp 21.5", "Today 5.5 km"});
    }
    {
        InLocale indian(QLocale(QLocale::English, QLocale::India));
        expectReadAs({{"Previous balance 1,20,000", "1,20,000"}, {"Local beer 250", "250"}});
    }
}

// A word is looked up as a place only where the line asks for a time or converts one; where the
// line's values are amounts or durations, the words around them are a label, known place or not,
// and no place is looked up for them.
TEST_F(LineReading, PlacesOnlyBesideTimes)
{
    knowPlace(QStringLiteral("London"), QStringLiteral("Europe/London"));
    knowPlace(QStringLiteral("Rome"), QStringLiteral("Europe/Rome"));
    expectReadAs({
        {"Cooking time 25 min", "25 min"},
        {"Lunch time 12.50", "12.50"},
        {"Lead time 3 weeks", "3 weeks"},
        {"London time 25 min", "25 min"},
        {"Flight to Rome 89", "89"},
        {"Flight to Atlantis 89", "89"},
        {"Tips in cash 40", "40"},
        {"Rent in advance 1200", "1200"},
        {"Bus to the airport 12.40", "12.40"},
        {"Train to London 25 + Bus to the airport 12.40", "25 + 12.40"},
    });
    for (const char *line : {"Flight to Atlantis 89", "Cooking time 25 min", "100 km/h in mph", "30 C in F",
                             "5 kg in Rome", "5 in Atlantis + 1"}) {
        SCOPED_TRACE(line);
        const QStringList keys = calculate(QString::fromUtf8(line)).lines.constLast().dependencies.keys();
        EXPECT_TRUE(std::none_of(keys.cbegin(), keys.cend(),
                                 [](const QString &key) { return key.startsWith(Context::geoNamePrefix); }));
    }
    // A word an amount is converted to names a unit, known place or not.
    expectRefusedEverywhere("unknown unit: mph", {"100 km/h in mph"});
    expectRefusedEverywhere("unknown unit: Rome", {"5 kg in Rome", "5 in Rome"});
    expectRefusedEverywhere("unknown unit: F", {"30 C in F", "30 C to F"});
    expectRefusedEverywhere("place not found: Atlantis",
                            {"10:00 in Atlantis", "Atlantis time", "now in Atlantis"});
    expectRows({
        {"London time", "8:00\u202fAM", ""},
        {"now in London", "8:00\u202fAM", ""},
        {"9:00 in Rome", "9:00\u202fAM", ""},
        {"3 pm London in Rome", "4:00\u202fPM", ""},
    });
    {
        InLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectReadAs({{"Lunch time 12,50", "12,50"}, {"Flight to Rome 1.250", "1.250"}});
        // A number written as another locale writes it is still the amount: no place is asked for.
        expectRefusedEverywhere("grouping marks that group no three digits", {"Lunch time 12.50"});
    }
    {
        InLocale indian(QLocale(QLocale::English, QLocale::India));
        expectReadAs({{"Flight to Goa 4,500", "4,500"}, {"Cooking time 25 min", "25 min"}});
    }
}

// What the word after a conversion word names is decided once, by the values before it: a place
// after a moment, looked up; else a unit after an amount, which no place is looked up for; else
// the conversion word is prose.
TEST_F(LineReading, WordsAfterConversionWords)
{
    knowPlace(QStringLiteral("London"), QStringLiteral("Europe/London"));
    knowPlace(QStringLiteral("Paris"), QStringLiteral("Europe/Paris"));
    // Each line, what it shows and why, and whether it looked up a place.
    const std::pair<zalt::testing::ShownRow, bool> rows[] = {
        {{"3 pm in London", "2:00\u202fPM", ""}, true},
        {{"now in Paris", "9:00\u202fAM", ""}, true},
        {{"3 pm + 5 in Atlantis", "", "place not found: Atlantis"}, true},
        {{"5 km in m", "5,000 m", ""}, false},
        {{"5 in Paris", "", "unknown unit: Paris"}, false},
        {{"5 kg in London", "", "unknown unit: London"}, false},
        {{"$5 to Paris", "", "unknown unit: Paris"}, false},
        {{"Flight to Paris 89", "89", ""}, false},
    };
    for (const auto &[row, looksUp] : rows) {
        expectRows({row});
        EXPECT_EQ(looksUpPlace(QString::fromUtf8(row.lines)), looksUp) << row.lines;
    }
}

// A word that names nothing standing as an operand gives nothing rather than a result computed
// without it; so does a mark nothing read. Words after a number, labels and comments stay text,
// and so does prose around an operator word or before a sign.
TEST_F(LineReading, UnreadWordAsOperand)
{
    expectRefusedEverywhere("unread word as operand",
                            {"rnet * 12", "8.25% of subtotal", "Groceries - 45", "2 * [", "rate * 2 * 100"});
    expectRows({
        {"5 apples * 2", "10", ""},
        {"Dinner with friends 45", "45", ""},
        {"Balance -200", "-200", ""},
        {"Total: 5 + 3", "8", ""},
        {"5 + 3 // five", "8", ""},
        {"(5 apples * 2) + 1", "11", ""},
        {"rate = 4\nrate * 2", "8", ""},
    });
    expectTotals({{"10\nDinner with friends 45\n5", "60"}});
}

// A mark nothing reads right beside an operator or an assignment sign makes the line give nothing:
// it is never dropped to leave a subtraction or an assignment.
TEST_F(LineReading, MarksBesideOperators)
{
    expectRefusedEverywhere("a mark nothing reads: >", {"1m -> 45ft", "->1ft", "5 >= 3"});
    expectRefusedEverywhere("a mark nothing reads: <", {"5 <- 3"});
    expectRefusedEverywhere("a mark nothing reads: ~", {"5 - ~3"});
    expectRefusedEverywhere("a mark nothing reads: !", {"5 != 3", "5!= 3"});
    expectRefusedEverywhere("a mark nothing reads: =", {"5 == 3"});
    expectRows({
        {"5 - 3", "2", ""},
        {"5! - 3", "117", ""},
        {"-5 - -3", "-2", ""},
        {"Price ~ 50", "50", ""},
        {"x = 5", "5", ""},
        {"a = b = 3", "3", ""},
        {"1 << 3", "8", ""},
    });
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "a mark nothing reads: >",
         .refused = {"1,5 m -> 45 ft"}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "a mark nothing reads: >",
         .refused = {"1,5 m -> 45 ft"}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "a mark nothing reads: >",
         .refused = {"1,5 m -> 45 ft"}},
    });
}

// An operand missing between two operators is not skipped over; before a sign the operand is the
// signed number's. An operand of typed pieces that gave no value gives nothing either.
TEST_F(LineReading, MissingOperand)
{
    expectRefusedEverywhere("operand missing", {"2 ** 3", "2 */ 3"});
    expectRefusedEverywhere("operand without a value", {"2 * ()"});
    expectRows({
        {"2 * -3", "-6", ""},
        {"2 - -3", "5", ""},
        {"(2 * -3) + 1", "-5", ""},
        {"-5", "-5", ""},
        {"+5", "5", ""},
        {"5 +", "5", ""},
    });
    expectTotals({{"10\n2 * -3\n5", "9"}});
}

// A "-" or "+" with no operand on its left is a sign: each sign of a run applies to what follows
// it, so two minus signs make a plus, and a sign after an operator is its operand's.
TEST_F(LineReading, Signs)
{
    expectRows({
        {"--2", "2", ""},
        {"- -2", "2", ""},
        {"---2", "-2", ""},
        {"2 * --3", "6", ""},
        {"10 - --2", "8", ""},
        {"-(--2)", "-2", ""},
        {"- +2", "-2", ""},
        {"5 * +3", "15", ""},
        {"2 - -3", "5", ""},
        {"--2 + 1", "3", ""},
        {"2 * (--3)", "6", ""},
        {"--$5", "$5", ""},
    });
    expectTotals({{"10\n--2\n5", "17"}, {"10\n10 - --2\n5", "23"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .rows = {{"--2,5", "2,5", ""}, {"10 - --2,5", "7,5", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France), .rows = {{"--2,5", "2,5", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .rows = {{"--2,5", "2,5", ""}, {"5 * +3", "15", ""}}},
    });
}

// A number followed by a word nothing read is a count of things, never given a unit; a count
// times a price, or a price shared among a count, is money.
TEST_F(LineReading, CountsOfThings)
{
    expectRefusedEverywhere("a count of things given a unit",
                            {"5 apples in kg", "5 eggs in kg", "5 apples + 3 kg", "12 widgets in m",
                             "5 apples in %", "5 fl in ml"});
    expectRows({
        {"3 people * $20", "$60", ""},
        {"$60 / 3 people", "$20", ""},
        {"(3 people * $20) + $5", "$65", ""},
        {"5 apples * 2", "10", ""},
    });
    expectTotals({{"$10\n3 people * $20\n$5", "$75"}});
}

// A quotient of two kinds of quantity is a kind no unit of the engine measures: it gives nothing
// and names both kinds, never the bare ratio of the numbers. A price over a quantity is a price
// per unit, and a quotient of one kind a ratio.
TEST_F(LineReading, QuotientsOfKinds)
{
    expectRefusedEverywhere("a length per time is no unit the engine has",
                            {"9000 km / 705 min", "100 km / 2 h"});
    expectRefusedEverywhere("a weight per length is no unit the engine has", {"10 kg / 2 m"});
    expectRefusedEverywhere("a length per volume is no unit the engine has",
                            {"500 km / 8 l", "500 km / 8 l + 5 km", "500 km / 8 l in km"});
    expectRows({
        {"10\n9000 km / 705 min\n5\nsum", "", "a line above gives nothing"},
        {"distance = 9000 km\nflight = 705 min\nspeed = distance / flight", "",
         "a length per time is no unit the engine has"},
        {"distance = 9000 km\nflight = 705 min\nspeed = distance / flight\nspeed", "", ""},
        {"$100 / 4 h", "$25", ""},
        {"$10 / 2 kg + $1", "$6", ""},
        {"9000 km / 9 km", "1,000", ""},
        {"9000 km / 9", "1,000 km", ""},
        {"6 m\u00B2 / 2 m", "3 m", ""},
    });
    expectTotals({{"10\n9000 km / 705 min\n5", "15"}, {"$10\n$100 / 4 h", "$35"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "a length per time is no unit the engine has",
         .refused = {"9000,5 km / 705 min"},
         .rows = {{"100 \u20AC / 4 h", "\u20AC25", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "a weight per length is no unit the engine has",
         .refused = {"10,5 kg / 2 m"}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "a length per volume is no unit the engine has",
         .refused = {"500,5 km / 8 l"}},
    });
}

// An operation that applies but whose number fails gives nothing, and says why: a division by
// zero, two kinds that do not convert, two currencies without a rate, a number the decimal cannot
// hold, a number whose grouping marks group no three digits, another failed step.
TEST_F(LineReading, FailedCalculations)
{
    expectRefusedEverywhere("division by zero", {"10 / 0", "7 mod 0", "0% of what is 10", "50 / 0%"});
    expectRefusedEverywhere("kinds that do not meet",
                            {"5 kg + 3 m", "5 kg in cm", "today + 5 m", "8 fl oz in g"});
    expectRefusedEverywhere("no exchange rate", {"10 EUR in GBP", "10 AED in USD", "5 EUR + 3 GBP"});
    expectRefusedEverywhere("no number comes out", {"tan 90", "arcsin 2"});
    expectRefusedEverywhere("a number too small or too large to hold",
                            {"2e40000", "1e-200", "1e-100 * 1e-100", "1e100 * 1e100", "-1e-70 / 1e70"});
    expectRefusedEverywhere("grouping marks that group no three digits", {"5,50", "1,5 kg", "12,34 + 1"});
    expectRows({
        {"gmt 3", "", "a time zone without a time"},
        // A word after the conversion of an amount is a unit that is not known, after a time a place.
        {"30 C in F", "", "unknown unit: F"},
        {"5 kg in blorbs", "", "unknown unit: blorbs"},
        {"8pm Tokyo in Paris", "", "place not found: Tokyo"},
        {"today + tomorrow", "", "no number comes out"},
        {"2 kg * 3 kg", "", "operands that do not combine"},
        {"1 << 100", "", "operands that do not combine"},
        {"10 / 4", "2.5", ""},
    });
}

// A literal with more significant digits than a number holds would show digits no one typed: it
// gives nothing. "mod", the bitwise operators and the shifts refuse an operand whose last digits
// a number does not hold.
TEST_F(LineReading, LongLiterals)
{
    expectRefusedEverywhere("more digits than a number holds",
                            {"123456789012345678901234567890123456789012345",
                             "9283749283460298374027364928736492873469287354267354 mod 4",
                             "1.2345678901234567890123456789012345678901e5",
                             "0xffffffffffffffffffffffffffffffff", "2^130 mod 3", "5 mod 2^130",
                             "2^130 xor 1"});
    expectRows({
        {"12345678901234567890123456789012345678", "12,345,678,901,234,567,890,123,456,789,012,345,678", ""},
        {"100000000000000000000000000000000000000000000", "1E44", ""},
        {"2^100 mod 3", "1", ""},
        {"10 mod 3", "1", ""},
    });
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "more digits than a number holds",
         .refused = {"1.234.567.890.123.456.789.012.345.678.901.234.567.890,5"}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "more digits than a number holds",
         .refused = {"123 456 789 012 345 678 901 234 567 890 123 456 789"}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "more digits than a number holds",
         .refused = {"1.234.567.890.123.456.789.012.345.678.901.234.567.890,5"}},
    });
}

// A result with more significant digits than a number holds shows in scientific form, in every
// numeral system: written out, its digits past the 38th would be zeros no one computed. Up to 38
// digits it shows whole.
TEST_F(LineReading, ResultsBeyondTheDigitsHeld)
{
    expectRows({
        {"315427679023453451289740 * 927346502937456234523452", "2.925E47", ""},
        {"2^130", "1.361E39", ""},
        {"2^130 + 1", "1.361E39", ""},
        {"2 * (2^130)", "2.722E39", ""},
        {"fact 40", "8.159E47", ""},
        {"2^130 in hex", "1.361E39", ""},
        {"x = 2^130\nx / 2^128", "4", ""},
        {"10\n2^130\nsum", "1.361E39", ""},
        // What a number holds whole shows whole.
        {"99999999999999999999999999999999999999", "99,999,999,999,999,999,999,999,999,999,999,999,999", ""},
        {"2^100", "1,267,650,600,228,229,401,496,703,205,376", ""},
        {"2^120 in hex", "0x1000000000000000000000000000000", ""},
    });
    expectTotals({{"10\n2^130\n5", "1.361E39"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany), .rows = {{"2^130", "1,361E39", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France), .rows = {{"2^130", "1,361E39", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain), .rows = {{"2^130", "1,361E39", ""}}},
    });
}

// A literal written with a base's prefix reads as a whole or not at all: its readable start is
// never its value.
TEST_F(LineReading, BaseLiterals)
{
    expectRefusedEverywhere("a digit its base does not have",
                            {"0b012", "0o012345678", "0x0123456789abcdefg", "0xfg + 1"});
    // A prefix with no digit of its base after it is no literal, and leaves no 0 behind.
    expectRefusedEverywhere("a base's prefix without a digit",
                            {"0x", "0b", "0o", "0B", "0x_ff", "0xZZ", "0x 5"});
    expectRows({
        {"0x0000_00ff", "0xff", ""},
        {"0xff", "0xff", ""},
        {"0b101 + 1", "0b110", ""},
        {"0o17", "0o17", ""},
        {"10x2", "20", ""},
    });
    expectTotals({{"10\n0b012\n5", "15"}, {"10\n0x + 1\n5", "15"}});
}

// A whole number, a space and a proper fraction is a mixed number; a whole number beside any
// other fraction gives nothing rather than one of its numbers.
TEST_F(LineReading, MixedNumbers)
{
    expectRefusedEverywhere("ambiguous mixed number", {"1 3/2", "2 5/5 cups"});
    expectRows({
        {"1 1/2", "1.5", ""},
        {"1 1/2 cup", "1.5 cup", ""},
        {"2 3/4 cup in ml", "650.62 ml", ""},
        {"3 1/2 hours in min", "210 min", ""},
        {"10 1/2 kg + 500 g", "11,000 g", ""},
        {"-1 1/2", "-1.5", ""},
        {"2 * 1 1/2", "3", ""},
        {"(1 1/2) * 2", "3", ""},
        {"1 1/2 - 1/2", "1", ""},
        {"flour = 2 1/4 cups\nflour * 2", "4.5 cup", ""},
        {"10,000/4", "2,500", ""},
        {"3/4 cup", "0.75 cup", ""},
    });
    expectTotals({{"10\n1 1/2\n5", "16.5"}});
    {
        // Where white space groups digits, a three-digit numerator also reads as a group of the whole.
        InLocale french(QLocale(QLocale::French, QLocale::France));
        expectRefusedEverywhere("ambiguous mixed number", {"1 250/500", "1 3/2"});
        expectRows({{"10 000/4", "2\u202F500", ""}, {"1 1/2", "1,5", ""}});
    }
}

// A function given more numbers than it reads gives nothing rather than a result of some of
// them; so does a bracketed list given to a function of the table, whose order other tools take
// the other way round. The forms the table reads stay.
TEST_F(LineReading, FunctionsGivenMoreThanTheyTake)
{
    expectRefusedEverywhere("too many numbers for the function",
                            {"sqrt 16 4", "round(3.456, 2)", "log(100, 10)", "root(3, 27)", "log 2 8 16",
                             "fromunix 1 2", "Total 5 sqrt 16 4"});
    expectRows({
        // The bracket's own operator sequence reads first: its values stand side by side.
        {"abs(-5, 3)", "", "values side by side"},
        // A function that takes no number before one is a label's word.
        {"10\nprev 2", "2", ""},
        {"sqrt 16", "4", ""},
        {"sqrt(16)", "4", ""},
        {"round(2.5)", "3", ""},
        {"log 2 8", "3", ""},
        {"root 3 125,000", "50", ""},
        {"root(3)(27)", "3", ""},
        {"abs -2.5", "2.5", ""},
        {"sqrt 16 ft\u00B2", "4 ft", ""},
        {"10\nprev * 2", "20", ""},
        {"(sqrt 16) + 1", "5", ""},
    });
    expectTotals({{"10\nsqrt 16\n5", "19"}});
}

// A word written against an opening bracket is a call: a call to a function the engine does not
// have gives nothing, and names the word, never the bracket's value.
TEST_F(LineReading, UnknownFunctionCalls)
{
    expectRefusedEverywhere("unknown function: factorial", {"factorial(20)", "factorial(20) * 2"});
    expectRefusedEverywhere("unknown function: secant", {"secant(0.3)"});
    expectRefusedEverywhere("unknown function: hypot2", {"hypot2(3 m, 4 m)"});
    expectRefusedEverywhere("unknown function: max", {"max(3, 7)"});
    expectRows({
        {"sqrt(16)", "4", ""},
        {"round(2.5)", "3", ""},
        {"x = 3\nx(2)", "6", ""},
        {"2(3)", "6", ""},
        {"Rent (incl. 50 water) 1200", "", "values side by side"},
    });
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .refusedFor = "unknown function: Fakultät",
         .refused = {"Fakultät(5)"},
         .rows = {{"sqrt(2,25)", "1,5", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .refusedFor = "unknown function: racine",
         .refused = {"racine(16)"}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .refusedFor = "unknown function: raíz",
         .refused = {"raíz(16)"}},
    });
}

// Brackets pair up and nest no deeper than anyone writes by hand. A bracket of prose is a note,
// no factor, so its number stands beside the one before it.
TEST_F(LineReading, Brackets)
{
    expectRefusedEverywhere("a bracket not closed", {"(1 + 2", "((3)"});
    expectRefusedEverywhere("a bracket not opened", {"1 + 2)", "(1 + 2))"});
    expectRefusedEverywhere("values side by side", {"Rent 1200 (incl. 50 water)", "Phone bill 45 (2 lines)"});
    const QString deep = QString(129, u'(') + u'1' + QString(129, u')');
    EXPECT_EQ(why(deep), QStringLiteral("brackets nested too deep"));
    EXPECT_EQ(shown(QString(128, u'(') + u'1' + QString(128, u')')), QStringLiteral("1"));
    expectRows({
        {"2 (3 m)", "6 m", ""},
        {"(2 + 3) * 4", "20", ""},
        {"((1))", "1", ""},
        {"()", "", ""},
        {")(", "", "a bracket not opened"},
    });
}

// A unit after a rate word ("per", "a", "each") measures the rate, not the number before it: the
// number stays apart from that unit alone, in an operand, in a bracket and in the total.
TEST_F(LineReading, RateWords)
{
    expectRows({
        {"Gym 40 a month", "40", ""},
        {"Insurance 1,200 per year", "1,200", ""},
        {"100 a month + 5", "105", ""},
        {"100 a month * 12", "1,200", ""},
        {"5 + 100 a month", "105", ""},
        {"(100 a month) * 12", "1,200", ""},
        {"2 * (Gym 40 a month)", "80", ""},
        {"$5 per kg * 2 kg", "$10", ""},
        {"100 a month in kg", "", "a count of things given a unit"},
        // A unit after any other word is the number's.
        {"5 apples kg", "5 kg", ""},
        {"2 big cups", "2 cup", ""},
    });
    expectTotals({{"10\nGym 40 a month\n5", "55"}, {"10\n100 a month * 12\n5", "1,215"}});
}

// The values of one amount in several units add up when they are of one kind, no percentage
// among them, and only white space, commas or "and" stand between them.
TEST_F(LineReading, AmountsInSeveralUnits)
{
    expectRefusedEverywhere("values side by side",
                            {"Wed 8 hours lunch 30 min", "Mortgage 30 years 4.5%", "5 kg 3 m"});
    expectRows({
        {"1 hour and 30 minutes", "90 min", ""},
        {"5 ft, 3 in", "63 in", ""},
        {"2 hours 30 min + 1 h", "3 h 30 min", ""},
        {"(1 m 50 cm) * 2", "300 cm", ""},
    });
    expectTotals({{"1 m 50 cm\n50 cm", "200 cm"}});
}

// The conversion words come from the "Operations" table. "in" is the inch where no conversion
// can be meant: after a number with nothing to aim at, or as the target of another conversion.
// A conversion takes everything on its left.
TEST_F(LineReading, ConversionWords)
{
    expectRows({
        {"5 km into m", "5,000 m", ""},
        {"5 km as m", "5,000 m", ""},
        {"5 km to m", "5,000 m", ""},
        {"2 ft to in", "24 in", ""},
        {"3 in in cm", "7.62 cm", ""},
        {"12 in + 1 ft", "2 ft", ""},
        {"5 ft 3 in", "63 in", ""},
        {"2 m * 3 in cm", "600 cm", ""},
        {"(1 mile in km) * 2", "3.22 km", ""},
        {"255 in hex", "0xff", ""},
        {"3/4 in %", "75%", ""},
        {"0.2 as %", "20%", ""},
    });
    expectTotals({{"1 m\n50 cm in m", "1.5 m"}});
}

// A conversion aims at a unit, a "%" or a numeral system; a conversion word before a number is a
// range or a ratio, which converts nothing, rather than the right number or the left one
// relabelled.
TEST_F(LineReading, RangesAndRatios)
{
    expectRefusedEverywhere("no unit to convert to", {"5 to 10", "1 in 4", "80 to 100 is what %", "5 m in 3",
                                                      "5 km to 3 m", "$100 in 2 years", "-5 to -1"});
    expectRows({
        {"5 km to m", "5,000 m", ""},
        {"3/4 in %", "75%", ""},
        {"255 in hex", "0xff", ""},
        {"5 to 10 kg", "", "no unit to convert to"},
        {"2 * (1 in 4)", "", "no unit to convert to"},
        {"price = 4\n2 to price", "", "no unit to convert to"},
    });
}

// A sign or word that raises a number to a power is read where it stands against its value: the
// radical signs before a number or bracket (the "sqrt" and "cbrt" of the function table),
// superscript digits and "squared" or "cubed" after one, binding before every operator. A power of
// a length is an area or a volume. Apart from a number the sign gives nothing, never the bare
// number.
TEST_F(LineReading, Powers)
{
    expectRefusedEverywhere(
        "a scale or power apart from its number",
        {"\u00B25", "5 kg\u00B2", "5 m squared", "squared 5", "16\u221A", "$5\u00B2", "2 kg cubed",
         // A superscript against a unit that was not read whole with it is the unit's, no power.
         "(9 m\u00B2)"});
    // There the root is of a length, which has none.
    expectRefusedEverywhere("a unit the function cannot take", {"sqrt(16 m\u00B2)"});
    expectRefusedEverywhere("operands that do not combine", {"(3 kg)\u00B2", "($5)\u00B3", "(2 m)\u2074"});
    expectRows({
        {"\u221A16", "4", ""},
        {"\u221A(9 + 7)", "4", ""},
        {"\u221A 16 + 9", "13", ""},
        {"\u221B27", "3", ""},
        {"\u221A-4", "", "no real root of a negative number"},
        {"2\u221A16", "", "values side by side"},
        {"2\u00B2", "4", ""},
        {"2 squared", "4", ""},
        {"3 cubed", "27", ""},
        {"x = 3\nx\u00B3", "27", ""},
        {"x = 3\nx squared", "9", ""},
        {"2\u00B9\u2070", "1,024", ""},
        {"10\u207B\u00B2", "0.01", ""},
        {"6.02\u00D710\u00B2\u00B3 / 10\u00B2\u00B3", "6.02", ""},
        {"Room 12 cubed", "1,728", ""},
        {"(1 + 2)\u00B2", "9", ""},
        {"-2\u00B2", "-4", ""},
        {"2^3\u00B2", "512", ""},
        {"3!\u00B2", "36", ""},
        {"2\u00B2 + 1", "5", ""},
        {"2 * (3\u00B2)", "18", ""},
        {"(3 m)\u00B2", "9 m\u00B2", ""},
        {"x = 2 ft\nx\u00B3", "8 ft\u00B3", ""},
        {"(3 m)^2", "9 m\u00B2", ""},
        // A unit written with its power stays that unit.
        {"5 m\u00B2", "5 m\u00B2", ""},
        {"2 cm\u00B3 in ml", "2 ml", ""},
    });
    expectTotals({{"10\n2\u00B2\n5", "19"}, {"10\n\u221A16\n5", "19"}, {"10\n5 m squared\n5", "15"}});
}

// A root of an area or a volume is its length; the roundings and the absolute value keep their
// unit; any other unit has no root, logarithm or factorial.
TEST_F(LineReading, FunctionsOfUnits)
{
    expectRefusedEverywhere("a unit the function cannot take",
                            {"sqrt 4 kg", "sqrt $100", "sqrt 16%", "\u221A 25 kg", "cbrt 9 m\u00B2",
                             "sqrt 8 m\u00B3", "ln 5 kg", "log 2 8 kg", "root 3 27 m\u00B3", "fact 5 kg",
                             "sinh 1 m"});
    expectRows({
        {"sqrt 9 m\u00B2", "3 m", ""},
        {"x = 4 ft\ny = x * x\nsqrt y", "4 ft", ""},
        {"cbrt 27 m\u00B3", "3 m", ""},
        {"sqrt 16", "4", ""},
        {"round 2.6 kg", "3 kg", ""},
        {"abs -5 kg", "5 kg", ""},
        {"floor 2.5 m", "2 m", ""},
    });
    expectTotals({{"10\nsqrt 4 kg\n5", "15"}});
}

// Words that size a number come from the "Scales" table: written after it ("hundred", "thousand",
// "dozen", ...) each multiplies it in turn; written before it ("double", "twice", "triple") the
// value right after, before a word they are prose, as is a scale no number took with no value
// before it ("Dozen eggs 4.50"). Any other scale no number took gives nothing rather than the bare
// number; words that name no size stay words.
TEST_F(LineReading, ScaleWords)
{
    expectRefusedEverywhere("a scale or power apart from its number",
                            {"5 kg thousand", "5 double", "double - 5", "hundred 5", "5 kg thousand apples",
                             // After words, a scale word is its number's no more.
                             "12.5 size thousand", "5 apples dozen", "12.5 size k"});
    expectRows({
        {"3 hundred", "300", ""},
        {"2 dozen * 3", "72", ""},
        {"2 dozen eggs", "24", ""},
        {"5 trillion", "5,000,000,000,000", ""},
        {"2 hundred thousand", "200,000", ""},
        {"5 thousand million", "5,000,000,000", ""},
        {"double 50", "100", ""},
        {"twice 30", "60", ""},
        {"triple 5 kg", "15 kg", ""},
        {"double $50", "$100", ""},
        {"double 5 feet 3 inches", "126 in", ""},
        {"twice (3 + 4)", "14", ""},
        {"rent = 1200\ndouble rent", "2,400", ""},
        {"double 50 + 5", "105", ""},
        {"2 * (double 5)", "20", ""},
        {"Double room 120", "120", ""},
        {"Dozen eggs 4.50", "4.5", ""},
        // A currency word before a number is prose there, as the scale word before it.
        {"Million dollar home 500000", "500,000", ""},
        {"Price per dozen eggs 4.50", "4.5", ""},
        {"5 apples", "5", ""},
        {"Rent 1200", "1,200", ""},
    });
    expectTotals({{"10\n2 dozen\n5", "39"},
                  {"10\ndouble 5\n5", "25"},
                  {"10\nDouble room 120\n5", "135"},
                  {"10\nDozen eggs 4.50\n5", "19.5"}});
}

// A scale word written before its number multiplies only where an expression starts: the line's
// start, after an operator, a bracket, "=" or a label's colon. After a word it is prose, as before
// one.
TEST_F(LineReading, ScaleWordsAfterWords)
{
    expectReadAs({
        {"A double 7.50", "7.50"},
        {"Paid twice 30", "30"},
        {"Espresso double shot 3.20", "3.20"},
        {"Ran half 10 km", "10 km"},
        {"Size quadruple 5", "5"},
        {"Bread 2 + Coffee double 3.20", "2 + 3.20"},
    });
    expectRows({
        {"double 50", "100", ""},
        {"Room 12: double 50", "100", ""},
        {"x = twice 30\nx", "60", ""},
        {"2 * double 5", "20", ""},
        {"5 + (double 5)", "15", ""},
        {"5 double", "", "a scale or power apart from its number"},
    });
    expectTotals({{"10\nA double 7.50\n5", "22.5"}, {"10\ndouble 5\n5", "25"}});
    {
        InLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectReadAs({{"A double 7,50", "7,50"}, {"Paid twice 1.200", "1.200"}});
    }
    {
        InLocale indian(QLocale(QLocale::English, QLocale::India));
        expectReadAs({{"Paid twice 1,20,000", "1,20,000"}});
        expectRows({{"double 1,20,000", "2,40,000", ""}});
    }
}

// The locale the engine reads numbers in reads the scale words of its language too, after their
// number, whatever its region: English "lakh" and "crore", German "Tsd.", "Mio.", "Mrd." and
// their long forms, each number read in the locale's own grouping; "half", "quarter" and
// "quadruple" before a value size it in every locale. A scale word is never dropped from its
// operand.
TEST_F(LineReading, ScaleWordsOfTheLocale)
{
    expectReadAs({
        {"half 50", "25"},
        {"quarter 20", "5"},
        {"quadruple 5", "20"},
        {"half $50", "$25"},
        {"half (10 + 20)", "15"},
        {"Half marathon 21.1 km", "21.1 km"},
    });
    expectRows({
        {"half of 90", "45", ""},
        {"a quarter of 90", "22.5", ""},
        {"half price $10", "$10", ""},
        {"rent = 1200\nhalf rent", "600", ""},
        {"50 half", "", "a scale or power apart from its number"},
    });
    expectReadAs({
        {"1 lakh * 3", "100000 * 3"},
        {"2 crore", "20000000"},
        {"Salary 12 lakh + bonus 1.5 lakh", "1200000 + 150000"},
    });
    expectRows({{"1 lakh * 3", "300,000", ""}, {"2 crore", "20,000,000", ""}});
    expectTotals({{"Rent 25,000\nCar 2 lakh", "225,000"}});
    {
        InLocale british(QLocale(QLocale::English, QLocale::UnitedKingdom));
        expectReadAs({{"1 lakh * 3", "100000 * 3"}, {"2 crores", "20000000"}});
    }
    {
        InLocale indian(QLocale(QLocale::English, QLocale::India));
        expectReadAs({
            {"1 lakh * 3", "100000 * 3"},
            {"2 crore", "20000000"},
            {"2.5 lakh", "250000"},
            {"Salary 12 lakh + bonus 1.5 lakh", "1200000 + 150000"},
            {"Flat 1.2 crore - 20 lakh", "12000000 - 2000000"},
        });
        expectRows({{"1 lakh * 3", "3,00,000", ""},
                    {"2 crore", "2,00,00,000", ""},
                    {"half 1,20,000", "60,000", ""}});
        expectTotals({{"Rent 25,000\nCar 2 lakh", "2,25,000"}});
    }
    {
        InLocale german(QLocale(QLocale::German, QLocale::Germany));
        expectReadAs({
            {"3 Mio.", "3000000"},
            {"2,5 Mrd.", "2500000000"},
            {"5 Tsd.", "5000"},
            {"4 Tausend", "4000"},
            {"3 Millionen", "3000000"},
            {"1 Milliarde", "1000000000"},
            {"Umsatz 3 Mio. + 500 Tsd.", "3000000 + 500000"},
            {"3 Mio. EUR", "3000000 EUR"},
        });
        expectRows(
            {{"3 Mio.", "3.000.000", ""}, {"2,5 Mrd.", "2.500.000.000", ""}, {"half(2,5)", "1,25", ""}});
    }
    {
        InLocale austrian(QLocale(QLocale::German, QLocale::Austria));
        expectReadAs({
            {"3 Mio.", "3000000"},
            {"2,5 Mrd.", "2500000000"},
            {"Umsatz 3 Mio. + 500 Tsd.", "3000000 + 500000"},
            {"1 Milliarde", "1000000000"},
        });
        expectRows({{"2,5 Mrd.", "2\u00A0500\u00A0000\u00A0000", ""}});
    }
    {
        InLocale swiss(QLocale(QLocale::German, QLocale::Switzerland));
        expectReadAs({{"3 Mio.", "3000000"}, {"2.5 Mrd.", "2500000000"}});
        expectRows({{"2.5 Mrd.", "2\u2019500\u2019000\u2019000", ""}});
    }
}

// French, Spanish, Italian, Portuguese and Dutch numbers have their scale words too, each read
// in the language's own scale (a French "billion" is a million millions); none is folded away.
TEST_F(LineReading, ScaleWordsOfOtherLanguages)
{
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"2 Billionen", "2000000000000"},
                    {"2 billion", "2000000000000"},
                    {"1 Billiarde", "1000000000000000"}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"2 milliards / 4", "2000000000 / 4"},
                    {"5 mille + 200", "5000 + 200"},
                    {"3 millions", "3000000"},
                    {"2 billions", "2000000000000"},
                    {"Budget 1,5 milliard", "1500000000"}},
         .rows = {{"2 milliards / 4", "500\u202F000\u202F000", ""}, {"5 mille + 200", "5\u202F200", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"2 millones", "2000000"},
                    {"1,5 millones / 3", "1500000 / 3"},
                    {"3 mil * 4", "3000 * 4"},
                    {"2 mil millones", "2000000000"},
                    {"1 billón", "1000000000000"}},
         .rows = {{"2 millones", "2.000.000", ""},
                  {"1,5 millones / 3", "500.000", ""},
                  {"3 mil * 4", "12.000", ""}}},
        {.locale = QLocale(QLocale::Italian, QLocale::Italy),
         .readAs = {{"3 mila", "3000"}, {"2 milioni", "2000000"}, {"2 miliardi", "2000000000"}}},
        {.locale = QLocale(QLocale::Portuguese, QLocale::Portugal),
         .readAs = {{"3 mil", "3000"}, {"2 milhões", "2000000"}, {"1 bilião", "1000000000000"}}},
        {.locale = QLocale(QLocale::Portuguese, QLocale::Brazil),
         .readAs = {{"2 bilhões", "2000000000"}, {"1 trilhão", "1000000000000"}}},
        {.locale = QLocale(QLocale::Dutch, QLocale::Netherlands),
         .readAs = {{"3 duizend", "3000"},
                    {"2 miljoen", "2000000"},
                    {"1 miljard", "1000000000"},
                    {"1 biljoen", "1000000000000"}}},
    });
    // Where numbers are read in English, these words are none of its.
    expectRows({{"2 billion", "2,000,000,000", ""}});
}

// A vulgar-fraction character is its value, alone or right after a whole number as a mixed
// number, never the whole number alone.
TEST_F(LineReading, VulgarFractions)
{
    expectRefusedEverywhere("values side by side", {"1,000\u00BD", "2.5\u00BD", "\u00BD\u00BD"});
    expectRows({
        {"\u00BD", "0.5", ""},
        {"\u00BE", "0.75", ""},
        {"\u215E", "0.88", ""},
        {"\u2153 * 3", "1", ""},
        {"1\u00BD cups", "1.5 cup", ""},
        {"1 \u00BD cups", "1.5 cup", ""},
        {"\u00BD cup in ml", "118.29 ml", ""},
        {"-1\u00BD", "-1.5", ""},
        {"2\u00BC + 1\u00BE", "4", ""},
        {"10\u00BD kg in g", "10,500 g", ""},
        {"\u00BD of 90", "45", ""},
        {"\u2154 of $30", "$20", ""},
        {"2 * (1\u00BD)", "3", ""},
    });
    expectTotals({{"10\n1\u00BD\n5", "16.5"}});
}

// The multiplication letters come from the "Operations" table ("x"): one standing alone between
// numbers multiplies, in either case and written against the number after it; it may still
// be a variable's name, which then wins.
TEST_F(LineReading, MultiplicationLetter)
{
    expectRows({
        {"3 x 4", "12", ""},
        {"3 X 4", "12", ""},
        {"3x4", "12", ""},
        {"3 x2", "6", ""},
        {"(3 x 4) + 1", "13", ""},
        {"x = 5\nx * 2", "10", ""},
        {"x = 5\n3 x 4", "", "values side by side"},
        {"x1 = 5\nx1 * 2", "10", ""},
    });
    expectTotals({{"10\n3 x 4\n5", "27"}});
}

// A place or zone before a time that the line converts, or before "time", is that time's zone;
// a place whose zone is not known gives nothing rather than the time unconverted.
TEST_F(LineReading, PlacesBeforeTimes)
{
    knowPlace(QStringLiteral("London"), QStringLiteral("Europe/London"));
    expectRefusedEverywhere("place not found: Atlantis", {"Atlantis time", "10:00 in Atlantis"});
    expectRows({{"3pm Atlantis in London", "", "place not found: Atlantis"}});
    expectRows({
        {"London time", "8:00\u202fAM", ""},
        {"time in London", "8:00\u202fAM", ""},
        {"PST 10:30 in CET", "6:30\u202fPM", ""},
        {"(London time) + 1 h", "9:00\u202fAM", ""},
    });
}

// A refusal's reason names what the engine did: every place of a line is looked up, and the place
// named is one that was looked up and not found; a word that reads the lines above before an
// amount is a label's, never a function given too many numbers.
TEST_F(LineReading, ReasonsThatAreTrue)
{
    knowPlace(QStringLiteral("Tokyo"), QStringLiteral("Asia/Tokyo"));
    expectRefusedEverywhere("place not found: Dubai", {"3 pm Dubai in Tokyo"});
    expectRefusedEverywhere("place not found: Lisbon", {"3 pm Tokyo in Lisbon"});
    // Both places are asked for, whichever is unknown.
    for (const char *line : {"3 pm Dubai in Tokyo", "3 pm Tokyo in Lisbon", "3 pm Oslo in Lima"}) {
        SCOPED_TRACE(line);
        const QStringList keys = calculate(QString::fromUtf8(line)).lines.constLast().dependencies.keys();
        EXPECT_EQ(std::count_if(keys.cbegin(), keys.cend(),
                                [](const QString &key) { return key.startsWith(Context::geoNamePrefix); }),
                  2);
    }
    expectRows({{"3 pm Oslo in Lima", "", "place not found: Oslo"}});
    expectReadAs({{"Total 500", "500"}, {"Sum $20", "$20"}, {"Average 21.5", "21.5"}, {"Previous 3", "3"}});
    expectRows(
        {{"10\n20\nsum", "30", ""}, {"10\n20\nTotal: total", "30", ""}, {"10\n20\nsum * 2", "60", ""}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany), .readAs = {{"Total 1.500,50", "1.500,50"}}},
        {.locale = QLocale(QLocale::French, QLocale::France), .readAs = {{"Total 1 500,50", "1500,50"}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain), .readAs = {{"Total 1.500,50", "1.500,50"}}},
    });
}

// A time of day shows as a time, at noon too; only a day written or counted without a time shows
// as a date alone.
TEST_F(LineReading, TimesOfDay)
{
    knowPlace(QStringLiteral("Tokyo"), QStringLiteral("Asia/Tokyo"));
    knowPlace(QStringLiteral("Paris"), QStringLiteral("Europe/Paris"));
    expectRows({
        {"12:00", "12:00\u202FPM", ""},
        {"noon", "12:00\u202FPM", ""},
        {"Lunch 12:00", "12:00\u202FPM", ""},
        {"13:00 - 1 h", "12:00\u202FPM", ""},
        {"11am UTC in CET", "12:00\u202FPM", ""},
        {"8pm Tokyo in Paris", "12:00\u202FPM", ""},
        {"(12:00)", "12:00\u202FPM", ""},
        {"12:00 + 1 h", "1:00\u202FPM", ""},
        {"March 5 at noon", "3/5/26, 12:00\u202FPM", ""},
        // A day alone.
        {"March 5", "3/5/26", ""},
        {"today", "3/28/26", ""},
        {"today + 3 days", "3/31/26", ""},
        {"3 days ago", "3/25/26", ""},
        {"(tomorrow)", "3/29/26", ""},
    });
    expectTotals({{"10\n12:00\n5", "15"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .rows = {{"12:00", "12:00", ""}, {"Mittag 12:00", "12:00", ""}, {"5. März", "05.03.26", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .rows = {{"12:00", "12:00", ""}, {"Déjeuner 12:00", "12:00", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .rows = {{"12:00", "12:00", ""}, {"Almuerzo 12:00", "12:00", ""}}},
    });
}

// A duration before "ago", "from today", "from now" or before "after", "from" or "before" and a
// date counts from there; the word after anything but a duration gives nothing.
TEST_F(LineReading, RelativeDates)
{
    expectRefusedEverywhere("not a duration", {"5 kg ago", "$3 from now", "5 ago"});
    expectRows({
        {"3 days ago", "3/25/26", ""},
        {"2 weeks from today", "4/11/26", ""},
        {"a week ago", "3/21/26", ""},
        {"3 days after March 5", "3/8/26", ""},
        {"(3 days ago) + 1 day", "3/26/26", ""},
        {"3 days after the party", "3 d", ""},
    });
    expectTotals({{"10\n3 days ago\n5", "15"}});
}

// A numeric date with a four-digit year wins over the division and subtraction its signs also
// write; one that names no day gives nothing rather than a quotient.
TEST_F(LineReading, NumericDates)
{
    // A number with a fraction is no day, on either side of the month: the month is a word.
    expectReadAs({{"March 12.5", "12.5"}, {"Lunch 12.5 March", "12.5"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"März 12,5", "12,5"},
                    {"April 12,5 + 1", "12,5 + 1"},
                    {"Miete 12,5 März", "12,5"},
                    {"Miete 12,5 März + 1", "12,5 + 1"}},
         .rows = {{"März 12", "12.03.26", ""}, {"12. März", "12.03.26", ""}, {"5.3.2026", "05.03.26", ""}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Repas 12,5 juillet", "12,5"}, {"juillet 12,5", "12,5"}},
         .rows = {{"12 juillet", "12/07/2026", ""}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"Comida 12,5 julio", "12,5"}, {"julio 12,5", "12,5"}},
         .rows = {{"12 julio", "12/7/26", ""}}},
    });
    expectRefusedEverywhere("no such date", {"2/30/2026", "2026-02-30"});
    expectRows({
        {"1/15/2026", "1/15/26", ""},
        {"2026-01-15 - 2026-01-01", "2 wk", ""},
        {"3/5", "0.6", ""},
    });
}

// A "!" right after a number or a closing bracket is the factorial of the function table, and
// binds before every operator; doubled, it names no function and gives nothing. Apart from its
// number the line gives nothing too: the sign is never dropped. Only after a word that names no
// value or function is it the mark that ends a sentence.
TEST_F(LineReading, Factorial)
{
    expectRefusedEverywhere("no function of that sign", {"3!!", "(2 + 1)!!"});
    expectRefusedEverywhere("a factorial sign apart from its number",
                            {"4 !", "8 !!!!", "sqrt! 16", "! 5", "5 + !", "(3) !"});
    expectReadAs({{"Wow! 50", "50"}, {"Génial ! 45", "45"}});
    expectRows({
        {"5!", "120", ""},
        {"5! + 1", "121", ""},
        {"0!", "1", ""},
        {"(2 + 1)!", "6", ""},
        {"2 ^ 3!", "64", ""},
        {"-3!", "-6", ""},
        {"10 - 3! * 2", "-2", ""},
        {"5! / 3!", "20", ""},
        {"x = 4!\nx + 1", "25", ""},
        {"0.5!", "0.89", ""},
        {"x = 4\nx!", "24", ""},
        {"Saved 50 dollars!", "$50", ""},
        // Beside an operator it is a mark nothing reads.
        {"Saved 50 dollars! + 1", "", "a mark nothing reads: !"},
    });
    expectTotals({{"10\n5!\n5", "135"}});
    expectInLocales({
        {.locale = QLocale(QLocale::German, QLocale::Germany),
         .readAs = {{"Toll! 45,50", "45,50"}},
         .rows = {{"4!", "24", ""}, {"4 !", "", "a factorial sign apart from its number"}}},
        {.locale = QLocale(QLocale::French, QLocale::France),
         .readAs = {{"Super ! 45,50", "45,50"}},
         .rows = {{"4 !", "", "a factorial sign apart from its number"}}},
        {.locale = QLocale(QLocale::Spanish, QLocale::Spain),
         .readAs = {{"¡Genial! 45,50", "45,50"}},
         .rows = {{"4!", "24", ""}, {"4 !", "", "a factorial sign apart from its number"}}},
    });
}

// A line longer than the engine reads is not read: it gives nothing, says why, and leaves the
// total of the lines around it alone, wherever it stands. The longest line read is read whole.
TEST_F(LineReading, LinesTooLongToRead)
{
    // "1+1+…+1 ", as long as the longest line read.
    std::string longest = "1";
    while (qsizetype(longest.size()) + 2 <= reading::longestReadLine)
        longest += "+1";
    longest += " ";
    ASSERT_EQ(qsizetype(longest.size()), reading::longestReadLine);
    // Its line end does not count.
    expectRows({{longest.c_str(), "50,000", ""}, {(longest + "\nsum").c_str(), "50,000", ""}});
    const std::string longer = longest + "+1";
    const std::string words = QStringLiteral("lorem ipsum ").repeated(10000).toStdString();
    expectRefusedEverywhere("a line too long to read", {longer.c_str(), words.c_str()});
}

// The grand total adds each amount once: a line that repeats the lines above adds nothing, and
// neither does a percentage (a rate), a date or a time. Every refused line is left out alike.
// Amounts of two kinds leave the document without a total.
TEST_F(LineReading, GrandTotal)
{
    expectTotals({
        {"10\n20\n30\nsum", "60"},
        {"10\n20\navg in USD", "30"},
        {"10\n20%\n5", "15"},
        {"10\nMarch 5\n5", "15"},
        {"10\n1 3/2\n5", "15"},
        {"10\nRoom 12 $80\n5", "15"},
        {"10\nsqrt 16 4\n5", "15"},
        {"10\n10 / 0\n5", "15"},
        {"10\nrnet * 12\n5", "15"},
        {"5 km\n3 kg", ""},
        {"5 km\n3 kg\n1 km", ""},
    });
}

// "sum", "avg" and "prev" read the block of lines above; one that gave nothing in that block
// gives nothing below, rather than a total that silently left it out. An empty line, a comment or
// a label ends the block.
TEST_F(LineReading, LinesAbove)
{
    expectRows({
        {"10\nrnet * 12\n20\nsum", "", "a line above gives nothing"},
        // Every aggregate below it too, however many stand between.
        {"10\nrnet * 12\n20\nsum\navg\n30\nsum", "", "a line above gives nothing"},
        {"10\nrnet * 12\n20\nsum\n\n30\nsum\n5\nsum", "65", ""},
        {"10\n1 3/2\navg", "", "a line above gives nothing"},
        {"10\nRoom 12 $80\nprev", "", "a line above gives nothing"},
        {"rnet * 12\n\n10\n20\nsum", "30", ""},
        {"10\n// note\n20\nsum", "20", ""},
        {"10\n20\nsum * 2", "60", ""},
        {"10\n20\n(sum) + 1", "31", ""},
        {"5 km\n3 kg\nsum", "", "line 2 (a weight) does not add to a length"},
    });
}

// Digits written against the letters of a word are part of the word ("Q3", "IPv4", "B12"), so the
// word is neither a number nor a unit beside one. A word the tables know whole stays what it
// names, and so do letters written before a number: a currency, a function, an operator word,
// the multiplication letter, a variable's name.
TEST_F(LineReading, DigitsAgainstLettersArePartOfTheWord)
{
    expectRows({
        {"Q3 revenue 12000", "12,000", ""},
        {"v2 release 300", "300", ""},
        {"v2.5 release 300", "300", ""},
        {"IPv4 192", "192", ""},
        {"AA100 flight 300", "300", ""},
        {"B12 vitamins 15", "15", ""},
        {"mp3 player 40", "40", ""},
        {"Win10 license 100 + 20", "120", ""},
        {"H2O 5 l", "5 l", ""},
        {"rent2 + 5", "", "unread word as operand"},
        // Known whole, or written before a number.
        {"10 m3", "10 m³", ""},
        {"5 km2 in m2", "5,000,000 m²", ""},
        {"5km", "5 km", ""},
        {"120K", "120,000", ""},
        {"USD100", "$100", ""},
        {"log2 8", "3", ""},
        {"10 mod3", "1", ""},
        {"Q3 = 7\nQ3 * 2", "14", ""},
        {"2 e5", "", "values side by side"},
    });
}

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
        {"8 fl oz in g", "", "kinds that do not meet"},
        {"5 fl in ml", "", "a count of things given a unit"},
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

// A total of lines (the grand total, "sum", "avg") gives a unit of measure only when every value
// it adds has that kind; plain numbers beside money are money. Amounts of two kinds give no
// total, and the reason names the line that differs.
TEST_F(LineReading, TotalsOfOneKind)
{
    expectRows({
        {"Rent 1200\nTrip 120 mi\nsum", "", "line 2 (a length) does not add to plain numbers"},
        {"Trip 120 mi\nRent 1200\nsum", "", "line 2 (plain numbers) does not add to a length"},
        {"Rent 1200\nTrip 120 mi\navg", "", "line 2 (a length) does not add to plain numbers"},
        {"Rent $1200\nTrip 120 mi\nsum", "", "line 2 (a length) does not add to money"},
        {"Rent $1200\nFood 300\nsum", "$1,500", ""},
        {"Food 300\nRent $1200\nsum", "$1,500", ""},
        {"Rent $1200\nFood 300\navg", "$750", ""},
        {"12 mi\n20 km\nsum", "39.31 km", ""},
        {"10\n20%\nsum", "12", ""},
        // The line that differs stays as it is; so do the blocks apart from it.
        {"Rent 1200\nTrip 120 mi", "120 mi", ""},
        {"Rent 1200\nTrip 120 mi\n\n10\n20\nsum", "30", ""},
        {"Rent 1200\nTrip 120 mi\nsum\n\n5\nsum", "5", ""},
    });
    expectTotals({
        {"Rent 1200\nTrip 120 mi", "", "line 2 (a length) does not add to plain numbers"},
        {"Rent 1200\nGroceries 412.35\nDrive 5 mi\nGym 40", "",
         "line 3 (a length) does not add to plain numbers"},
        {"Drive 5 mi\nRent 1200", "", "line 2 (plain numbers) does not add to a length"},
        {"Rent $1200\nFood 300", "$1,500", ""},
        {"Food 300\nRent $1200\nFuel 45.50", "$1,545.50", ""},
        {"Rent $1200\nDrive 5 mi", "", "line 2 (a length) does not add to money"},
        {"5 km\n3 kg", "", "line 2 (a weight) does not add to a length"},
        {"12 mi\n20 km", "39.31 km", ""},
        {"10\n20\n30", "60", ""},
        // A refused line is left out of the total, whatever its kind.
        {"Rent 1200\n5 kg in cm\n10", "1,210", ""},
    });
}

// A function or a power that gives no number says what the writer can change: a root of a
// negative number, a logarithm of zero or of a negative number, a number beyond the decimal's
// range; only another failure is "no number comes out".
TEST_F(LineReading, FailedFunctions)
{
    expectRefusedEverywhere("no real root of a negative number",
                            {"√-9", "sqrt -4", "sqrt(-16)", "root 2 -4", "(-8)^0.5"});
    expectRefusedEverywhere("no logarithm of zero or a negative number", {"ln 0", "ln -5", "log 10 -5"});
    expectRefusedEverywhere("a number too small or too large to hold",
                            {"fact 200", "2^600", "2^-500", "sinh 1000", "10^200"});
    expectRefusedEverywhere("division by zero", {"0^-1"});
    expectRows({
        {"root 3 -27", "-3", ""},
        {"(-8)^3", "-512", ""},
        {"(-2)^-1", "-0.5", ""},
        {"fact 30", "265,252,859,812,191,058,636,308,480,000,000", ""},
        {"ln 1", "0", ""},
    });
}

// Below 1E-90 a number keeps the significant digits the decimal can still hold, and shows where
// it holds every digit the display shows; with fewer it gives nothing, and says so.
TEST_F(LineReading, TinyNumbers)
{
    expectRows({
        {"1e-100 / 3", "3.333E-101", ""},
        {"1/3 * 1e-100", "3.333E-101", ""},
        {"7.12413401e-44 * 4.988971869e-37 * 9.148517870e-32", "3.252E-111", ""},
        {"1e-100 / 3 * 1e100", "3.333E-1", ""},
        {"1e-120 / 7 + 1e-120", "1.143E-120", ""},
        {"1.5e-127", "1.5E-127", ""},
        {"2e-125 / 3", "", "too small to hold the digits shown"},
        {"2e-125 / 3 * 1e100", "", "too small to hold the digits shown"},
        {"sqrt(2e-125 / 3)", "", "too small to hold the digits shown"},
        {"5% of 1e-127", "", "a number too small or too large to hold"},
        {"1e-200", "", "a number too small or too large to hold"},
        {"1e-100 * 1e-100", "", "a number too small or too large to hold"},
    });
    expectTotals({{"1e-100 / 3\n1e-100", "1.333E-100"}, {"2e-125 / 3\n1", "1"}});
}
