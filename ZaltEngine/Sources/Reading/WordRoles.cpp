#include "Reading/WordRoles.h"

#include "Reading/Labels.h"

#include <span>

namespace zalt::reading {

namespace {

// The words of a label that take a role right before a number, by the rule that gives each its
// role: the only words a label may hold that change a value. Reviewed word by word, from the word
// lists of every language whose numbers the engine reads (WordListsTest.cpp puts whole
// dictionaries where a label stands and prints any other word that changes a value).
struct WordsOfARole {
    // The role, and the rule that gives it.
    const char *role;
    // Whether the words take their role in any capitalisation, or only as written.
    bool anyCase;
    std::initializer_list<const char16_t *> words;
};

const WordsOfARole kRolesBeforeANumber[] = {
    {"a function's name: the function of the number after it (the function table)",
     true,
     {u"abs", u"cos", u"fact", u"floor", u"ln", u"round", u"sin", u"tan"}},
    {"a scale or multiplier word written before its number: the number that many times "
     "(leadingScaleReading())",
     true,
     {u"double", u"half", u"quadruple", u"quarter", u"thrice", u"triple", u"twice"}},
    {"a currency's code in capitals right before its number: money (writesMoney())",
     false,
     {u"AED", u"ALL", u"AMD", u"ANG",  u"ARS",  u"BAM", u"BND", u"BOB", u"BSD", u"CAD",
      u"CHF", u"COP", u"CUP", u"DASH", u"DOGE", u"DOP", u"ETH", u"EUR", u"FTC", u"GBP",
      u"GEL", u"GIP", u"HUF", u"ILS",  u"IRR",  u"JMD", u"JOD", u"KES", u"LAK", u"MAD",
      u"MDL", u"MOP", u"MUR", u"NOK",  u"NPR",  u"PEN", u"PHP", u"PLN", u"RON", u"RUB",
      u"SAR", u"SEK", u"SOS", u"SRD",  u"STD",  u"TOP", u"TRY", u"USD", u"ZAR"}},
};

// The words of kRolesBeforeANumber that are common words of a language whose numbers the engine
// reads, with another meaning there (in the word lists WordListsTest.cpp reads). In a line read
// in that language they take their role only as a call ("sin(30)"). A word whose meaning is the
// same there (French "double", "triple"; Spanish "triple") keeps its role.
struct CommonWordsOfALanguage {
    QLocale::Language language;
    std::initializer_list<const char16_t *> words;
    const char *meanings;
};
const CommonWordsOfALanguage kCommonWordsOfALanguage[] = {
    {QLocale::German, {u"half", u"double"}, "\"half\": helped; \"Double\": a stand-in"},
    {QLocale::French,
     {u"round", u"tan", u"quarter"},
     "\"round\": a boxing round; \"tan\": tanbark; "
     "\"quarter\": an old measure"},
    {QLocale::Spanish, {u"sin", u"tan"}, "\"sin\": without; \"tan\": so, as"},
};

} // namespace

bool isCommonWordOf(QStringView word, QLocale::Language language)
{
    return listsWordOf(kCommonWordsOfALanguage, word, language);
}

bool takesRoleBeforeANumber(QStringView text, QLocale::Language language)
{
    // The word right before the number: the last, past an elided article ("all'agosto").
    QStringView word = text.trimmed();
    word = word.sliced(word.lastIndexOf(u' ') + 1);
    for (const QChar apostrophe : {QChar(u'\''), QChar(u'\u2019')})
        word = word.sliced(word.lastIndexOf(apostrophe) + 1);
    if (isCommonWordOf(word, language))
        return false;
    for (const WordsOfARole &role : kRolesBeforeANumber) {
        for (const char16_t *listed : role.words) {
            if (word.compare(QStringView(listed), role.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) ==
                0)
                return true;
        }
    }
    return false;
}

namespace {

// Whether `word` is one of the words of `roles`.
bool isWordOfARole(QStringView word, std::span<const WordsOfARole> roles)
{
    for (const WordsOfARole &role : roles) {
        for (const char16_t *listed : role.words) {
            if (word.compare(QStringView(listed), role.anyCase ? Qt::CaseInsensitive : Qt::CaseSensitive) ==
                0)
                return true;
        }
    }
    return false;
}

// Quantities and money written after an amount, from the word lists of every language whose
// numbers the engine reads: the amount in that unit or currency, after the amount itself
// ("Lunch 12.5 <word> downtown"), after words after it ("5 apples kg"), or after a conversion
// word ("12.5 in <word>"). A symbol or code that is a word of the line's language is none of
// them there (kSymbolsThatAreWords).
const WordsOfARole kUnitsAndMoney[] = {
    {"a unit's name or symbol: the amount in that unit (the unit tables; DecimalUnitEvaluator)",
     true,
     {u"ac",
      u"acre",
      u"acres",
      u"are",
      u"ares",
      u"b",
      u"bit",
      u"bits",
      u"byte",
      u"bytes",
      u"cable",
      u"carat",
      u"carats",
      u"cc",
      u"celsius",
      u"centigrade",
      u"centigram",
      u"centigramme",
      u"centigrammes",
      u"centigrams",
      u"centiliter",
      u"centiliters",
      u"centilitre",
      u"centilitres",
      u"centimeter",
      u"centimeters",
      u"ch",
      u"cl",
      u"cm",
      u"ct",
      u"cup",
      u"cups",
      u"d",
      u"day",
      u"days",
      u"degree",
      u"degrees",
      u"dl",
      u"dm",
      u"em",
      u"ems",
      u"exabyte",
      u"exabytes",
      u"fahrenheit",
      u"feet",
      u"foot",
      u"ft",
      u"fur",
      u"furlong",
      u"furlongs",
      u"g",
      u"gal",
      u"gallon",
      u"gallons",
      u"gb",
      u"gbit",
      u"gbyte",
      u"gib",
      u"gigabit",
      u"gigabits",
      u"gigabyte",
      u"gigabytes",
      u"gram",
      u"gramme",
      u"grammes",
      u"grams",
      u"h",
      u"ha",
      u"hectare",
      u"hectares",
      u"hectogramme",
      u"hectogrammes",
      u"hectolitre",
      u"hectolitres",
      u"hl",
      u"hour",
      u"hours",
      u"hr",
      u"hrs",
      u"inch",
      u"inches",
      u"k",
      u"kb",
      u"kbyte",
      u"kelvin",
      u"kelvins",
      u"kg",
      u"kib",
      u"kilobyte",
      u"kilobytes",
      u"kilogram",
      u"kilogramme",
      u"kilogrammes",
      u"kilograms",
      u"kilometer",
      u"kilometers",
      u"kiloton",
      u"kilotonne",
      u"kilotons",
      u"km",
      u"kt",
      u"l",
      u"lb",
      u"lbs",
      u"league",
      u"leagues",
      u"liter",
      u"liters",
      u"litre",
      u"litres",
      u"m",
      u"mb",
      u"mbit",
      u"mbyte",
      u"megabit",
      u"megabyte",
      u"megabytes",
      u"megaton",
      u"megatons",
      u"meter",
      u"meters",
      u"mg",
      u"mi",
      u"mib",
      u"micrometer",
      u"micrometers",
      u"microsecond",
      u"microseconds",
      u"mile",
      u"miles",
      u"milligram",
      u"milligramme",
      u"milligrammes",
      u"milligrams",
      u"milliliter",
      u"milliliters",
      u"millilitre",
      u"millimeter",
      u"millimeters",
      u"millisecond",
      u"milliseconds",
      u"min",
      u"minute",
      u"minutes",
      u"ml",
      u"mm",
      u"mo",
      u"month",
      u"months",
      u"ms",
      u"mt",
      u"nanometer",
      u"nanosecond",
      u"nanoseconds",
      u"ounce",
      u"ounces",
      u"oz",
      u"pb",
      u"petabyte",
      u"petabytes",
      u"ping",
      u"pings",
      u"pint",
      u"pints",
      u"pixel",
      u"pixels",
      u"point",
      u"points",
      u"pound",
      u"pounds",
      u"pt",
      u"px",
      u"qt",
      u"quart",
      u"quarts",
      u"rad",
      u"radian",
      u"rads",
      u"s",
      u"sec",
      u"second",
      u"seconds",
      u"secs",
      u"st",
      u"stone",
      u"stones",
      u"t",
      u"tablespoon",
      u"tablespoons",
      u"tb",
      u"tbs",
      u"tbsp",
      u"tbyte",
      u"teaspoon",
      u"teaspoons",
      u"terabit",
      u"terabits",
      u"terabyte",
      u"terabytes",
      u"ton",
      u"tonne",
      u"tonnes",
      u"tons",
      u"tsp",
      u"week",
      u"weeks",
      u"wk",
      u"yard",
      u"yards",
      u"yb",
      u"yd",
      u"year",
      u"years",
      u"yr",
      u"yrs"}},
    {"a currency's name: the amount in that currency (the \"Currency\" table)",
     true,
     {u"afghani",      u"baht",         u"balboa",    u"balboas",      u"birr",     u"bitcoin", u"bitcoins",
      u"bolivar",      u"bolivars",     u"boliviano", u"bol\u00EDvar", u"buck",     u"bucks",   u"cordoba",
      u"c\u00F3rdoba", u"dollar",       u"dollars",   u"escudo",       u"escudos",  u"ether",   u"eur",
      u"euro",         u"euros",        u"forint",    u"franc",        u"francs",   u"gourde",  u"gourdes",
      u"guarani",      u"guaran\u00ED", u"kip",       u"kronor",       u"kyat",     u"lats",    u"lei",
      u"lek",          u"lempira",      u"lev",       u"leva",         u"lira",     u"liras",   u"litas",
      u"loti",         u"metical",      u"naira",     u"ouguiya",      u"pataca",   u"peso",    u"pesos",
      u"quetzal",      u"quid",         u"rand",      u"rands",        u"riel",     u"ripple",  u"ripples",
      u"rouble",       u"roubles",      u"ruble",     u"rubles",       u"rupee",    u"rupees",  u"shekel",
      u"shekels",      u"sol",          u"soles",     u"stellar",      u"sterling", u"tala",    u"usd",
      u"yen",          u"yuan",         u"zloty",     u"zlotys"}},
    {"a currency's code in capitals: money (writesMoney())",
     false,
     {u"ALL", u"AMD", u"ARS", u"BND", u"BOB", u"BSD", u"CAD", u"CHF", u"COP", u"CUP", u"DASH", u"DOGE",
      u"ETH", u"EUR", u"FTC", u"GEL", u"HUF", u"ILS", u"IRR", u"JMD", u"JOD", u"MAD", u"MOP",  u"MUR",
      u"NPR", u"PEN", u"PHP", u"RON", u"RUB", u"SEK", u"SOS", u"STD", u"TOP", u"TRY", u"USD",  u"ZAR"}},
    {"a percentage: the amount as one", true, {u"percent", u"pct"}},
};

// What else takes a role right after an amount: what sizes it.
const WordsOfARole kRolesAfterANumber[] = {
    {"a scale word after its number: the number that many times (ScaleEvaluator)",
     true,
     {u"billiarde",    u"billiarden",  u"billion",     u"billionen",  u"billions",  u"bill\u00F3n",
      u"dozen",        u"dozens",      u"hundred",     u"hundreds",   u"k",         u"mil",
      u"mille",        u"milliard",    u"milliarde",   u"milliarden", u"milliards", u"million",
      u"millionen",    u"millions",    u"mill\u00F3n", u"mio",        u"mrd",       u"quadrillion",
      u"quadrillions", u"quintillion", u"tausend",     u"thousand",   u"thousands", u"trillion",
      u"trillionen",   u"trillions",   u"trill\u00F3n"}},
    {"a power word: the number raised (valueBeforePower())", true, {u"squared", u"cubed"}},
};

// What else takes a role after a conversion word after an amount: what it is converted to.
const WordsOfARole kRolesAfterAConversionWord[] = {
    {"a numeral system: the amount written in it (NumeralRepresentationExtractor)",
     true,
     {u"hex", u"hexadecimal", u"bin", u"binary", u"oct", u"octal", u"dec", u"decimal", u"sci",
      u"scientific"}},
    {"\"in\" the inch before a conversion word, or the conversion word after it: the amount in inches "
     "(readsAsInch())",
     true,
     {u"in", u"into", u"to", u"as"}},
};

// What takes a role after an arithmetic word after a value ("12.5 minus <word>"), where any
// other word gives nothing, and before a bracket besides the words of kRolesBeforeANumber.
const WordsOfARole kConstants[] = {
    {"a constant's name: its value (registerConstants())", true, {u"pi", u"\u03C0", u"e", u"r"}},
};

} // namespace

namespace {

// Whether `word` is a symbol or code that is a word of `language` (kSymbolsThatAreWords).
bool isSymbolWordOf(QStringView word, QLocale::Language language)
{
    return symbolWordReading(word, language) != SymbolWord::None;
}

} // namespace

bool takesRoleAt(WordPlace place, QStringView word, QLocale::Language language)
{
    // A full stop after a word ends an abbreviation or a sentence ("ch.", "r.").
    while (word.size() > 1 && word.back() == u'.')
        word.chop(1);
    switch (place) {
    case WordPlace::BeforeANumber:
        return takesRoleBeforeANumber(word, language);
    case WordPlace::AfterANumber:
        return isWordOfARole(word, kRolesAfterANumber) ||
               (!isSymbolWordOf(word, language) && isWordOfARole(word, kUnitsAndMoney));
    case WordPlace::AfterAPreposition:
        return false;
    case WordPlace::AfterAConversionWord:
        return isWordOfARole(word, kRolesAfterAConversionWord) ||
               (!isSymbolWordOf(word, language) && isWordOfARole(word, kUnitsAndMoney));
    case WordPlace::BeforeABracket:
        return takesRoleBeforeANumber(word, language) || isWordOfARole(word, kConstants);
    case WordPlace::AfterAnArithmeticWord:
        return isWordOfARole(word, kConstants);
    }
    return false;
}

} // namespace zalt::reading
