#include "Reading/Labels.h"

#include "Reading/LineElements.h"
#include "Reading/Numbers.h"
#include "Reading/Operands.h"
#include "Reading/WordRoles.h"
#include "Units/UnitConverter.h"

#include <algorithm>

namespace zalt::reading {

namespace {

// The index of the last element up to `from` that is not white space alone; -1 when there is
// none.
qsizetype previousNonBlank(const QList<Element> &elements, qsizetype from)
{
    while (from >= 0 && isWhiteSpace(elements.at(from)))
        --from;
    return from;
}

// Whether `element` is a number that is no date, or a number literal that gives none ("12.50" in
// German, which groups no three digits): written where an amount stands either way.
bool isAmount(const Element &element)
{
    const Value &value = element.value();
    if (value.decimal())
        return !value.hasAttribute(keys::date);
    return isRefusal(value) && element.attributedText().hasAttributeOf(AttributedText::numberAttributeName);
}

// Whether an amount starts at `at`: a number, or a unit right before one ("$5").
bool startsAmount(const QList<Element> &elements, qsizetype at)
{
    if (isAmount(elements.at(at)))
        return true;
    const Value &value = elements.at(at).value();
    if (!value.unit() || value.decimal())
        return false;
    const qsizetype next = nextNonBlank(elements, at + 1);
    return next < elements.size() && isAmount(elements.at(next));
}

// Whether an amount stands somewhere after `at`.
bool numberAfter(const QList<Element> &elements, qsizetype at)
{
    return std::any_of(elements.begin() + at + 1, elements.end(), isAmount);
}

// The kind of the amount that ends at `at`, as extracted: a number, a value (a bracket, a
// variable, a date), or a unit right after a number ("5 kg", "8 %"); empty where none ends there.
std::optional<AmountKind> amountEndingAt(const QList<Element> &elements, qsizetype at)
{
    if (at < 0 || at >= elements.size())
        return std::nullopt;
    const auto kindOf = [](const Value &value) {
        return isPercentage(value) ? AmountKind::Percentage
               : value.unit()      ? AmountKind::Quantity
                                   : AmountKind::Plain;
    };
    const Value &value = elements.at(at).value();
    if (carriesValue(value))
        return kindOf(value);
    if (!value.unit() || value.hasAttribute(keys::operation))
        return std::nullopt;
    const qsizetype number = previousNonBlank(elements, at - 1);
    if (number < 0 || !elements.at(number).value().decimal() || elements.at(number).value().unit())
        return std::nullopt;
    return kindOf(value);
}

// Whether `element` is a function written as a word ("sqrt", not "√").
bool isFunctionWord(const Element &element)
{
    return element.value().string(keys::fn) && !isFunctionSign(element);
}

} // namespace

namespace {

// The operator words after a value, and whether each asks for an operation there, with the
// reason. A word not listed (a conversion word: targetWordAfter()) keeps the rule of
// operatorWordIsProse(). Reviewed word by word: the "Operations" and "Percent" tables' words.
struct OperatorWordAfterAValue {
    const char16_t *word;
    enum { Asks, AsksAfterANumber, AsksAfterAPercentage, Prose } reading;
    const char *reason;
};
const OperatorWordAfterAValue kOperatorWordsAfterAValue[] = {
    {u"plus", OperatorWordAfterAValue::Asks, "arithmetic's own word: no one writes it as prose"},
    {u"minus", OperatorWordAfterAValue::Asks, "arithmetic's own word"},
    {u"times", OperatorWordAfterAValue::Asks, "arithmetic's own word after a number (\"38 times rate\")"},
    {u"multiplied by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"multiply by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"mul", OperatorWordAfterAValue::Asks, "an operator's abbreviation"},
    {u"divided by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"divide by", OperatorWordAfterAValue::Asks, "arithmetic's own words"},
    {u"div", OperatorWordAfterAValue::Asks, "an operator's abbreviation"},
    {u"mod", OperatorWordAfterAValue::Asks, "an operator's abbreviation"},
    {u"xor", OperatorWordAfterAValue::Asks, "an operator's name"},
    {u"of", OperatorWordAfterAValue::AsksAfterANumber,
     "a percentage or a number's part of what follows (\"8.25% of subtotal\", \"10 of subtotal\"); after "
     "a quantity, prose (\"5 kg of flour\")"},
    {u"on", OperatorWordAfterAValue::AsksAfterAPercentage,
     "a percentage on what follows (\"Tax 8% on subtotal\"); after an amount, prose (\"Paid 12 on "
     "Monday\")"},
    {u"off", OperatorWordAfterAValue::AsksAfterAPercentage,
     "a percentage off what follows (\"30% off list price\"); after an amount, prose"},
    {u"with", OperatorWordAfterAValue::Prose, "a word of prose after an amount (\"Lunch 12.50 with Tom\")"},
    {u"without", OperatorWordAfterAValue::Prose,
     "a word of prose after an amount (\"Salary 3000 without bonus\")"},
    {u"or", OperatorWordAfterAValue::Prose, "a word of prose after an amount (\"Tips 5 or so\")"},
};

} // namespace

bool operatorWordAsksAfterValue(QStringView written, AmountKind kind)
{
    const QString word = written.toString().toLower().simplified();
    for (const OperatorWordAfterAValue &row : kOperatorWordsAfterAValue) {
        if (word == QStringView(row.word)) {
            switch (row.reading) {
            case OperatorWordAfterAValue::Asks:
                return true;
            case OperatorWordAfterAValue::AsksAfterANumber:
                return kind != AmountKind::Quantity;
            case OperatorWordAfterAValue::AsksAfterAPercentage:
                return kind == AmountKind::Percentage;
            case OperatorWordAfterAValue::Prose:
                return false;
            }
        }
    }
    // The percentage questions written out ("is what % of", "of what is") are never prose.
    return word.contains(u' ') && (word.contains(u'%') || word.contains(QStringLiteral("what")));
}

bool operatorWordIsProse(const QList<Element> &elements, qsizetype at)
{
    const Element &element = elements.at(at);
    const QString *operation = element.value().string(keys::operation);
    if (!operation || !isWordOperator(element))
        return false;
    const qsizetype before = previousNonBlank(elements, at - 1);
    const qsizetype after = nextNonBlank(elements, at + 1);
    const auto isWord = [&elements](qsizetype i) {
        return i >= 0 && i < elements.size() && elements.at(i).value().isEmpty() &&
               holdsUnreadWord(elements.at(i));
    };
    // A value, a unit or a function: no operator, assignment or plain text.
    const auto isValue = [&elements](qsizetype i) {
        if (i < 0 || i >= elements.size())
            return false;
        const Value &value = elements.at(i).value();
        return !value.isEmpty() && !value.string(keys::operation) && !value.hasAttribute(keys::assignment);
    };
    if (const std::optional<AmountKind> kind = amountEndingAt(elements, before);
        kind && operatorWordAsksAfterValue(element.attributedText().compoundString(), *kind))
        return false;
    if (isOperator(operation, u"percent_of") && isValue(after))
        return false;
    if (!isOperator(operation, u"in"))
        return isWord(before) || isWord(after);
    // A conversion word: no value on its left, back to the operator or assignment before it.
    bool wordBefore = false;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Value &value = elements.at(i).value();
        if (value.string(keys::operation) || value.hasAttribute(keys::assignment))
            break;
        if (!value.isEmpty())
            return false;
        wordBefore = wordBefore || holdsUnreadWord(elements.at(i));
    }
    return wordBefore || isWord(after);
}

bool oneLetterUnitIsProse(const QList<Element> &elements, qsizetype at)
{
    const Value &value = elements.at(at).value();
    if (!value.unit() || value.decimal() || value.hasAttribute(keys::date))
        return false;
    // Written as one letter, white space aside: read in place, as most units are longer.
    qsizetype written = 0;
    for (const AttributedTextElement &piece : elements.at(at).attributedText().elements()) {
        for (const QChar c : piece.text()) {
            if (!c.isSpace() && (++written > 1 || !c.isLetter()))
                return false;
        }
    }
    if (written != 1)
        return false;
    // A letter an apostrophe follows is an elided word ("l'", "d'" in French).
    if (const std::optional<QChar> next = plainCharacterBeside(elements, at + 1, 1);
        next && (*next == u'\'' || *next == u'\u2019'))
        return true;
    const qsizetype before = previousNonBlank(elements, at - 1);
    return before >= 0 && elements.at(before).value().isEmpty() && holdsUnreadWord(elements.at(before));
}

bool oneLetterConstantIsProse(const QList<Element> &elements, qsizetype at,
                              const std::function<bool(QStringView)> &isConstant)
{
    const AttributedText::Elements pieces = elements.at(at).attributedText().elements();
    QStringView written;
    for (const AttributedTextElement &piece : pieces) {
        const QStringView text = piece.text();
        if (isPieceOfType(piece, AttributedText::variableAttributeName))
            written = text.trimmed();
        else if (!std::all_of(text.begin(), text.end(), [](QChar c) { return c.isSpace(); }))
            return false;
    }
    if (written.size() != 1 || !written.front().isLetter() || !isConstant || !isConstant(written))
        return false;
    const qsizetype before = previousNonBlank(elements, at - 1);
    return before >= 0 && elements.at(before).value().isEmpty() && holdsUnreadWord(elements.at(before));
}

bool writesMoney(QStringView written, const QString &unitId)
{
    written = written.trimmed();
    const bool sign = std::any_of(written.begin(), written.end(),
                                  [](QChar c) { return c.category() == QChar::Symbol_Currency; });
    return sign || (written == unitId && unitId == unitId.toUpper());
}

bool unitBeforeNumberIsProse(const QList<Element> &elements, qsizetype at, const UnitConverter &units)
{
    const Value &value = elements.at(at).value();
    const QString *unit = value.unit();
    if (!unit || value.decimal() || value.hasAttribute(keys::date))
        return false;
    // A number on its left takes it ("5 kg M"): that is no label.
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Value &before = elements.at(i).value();
        if (!before.isEmpty()) {
            if (before.decimal())
                return false;
            break;
        }
    }
    // The number on its right, past words ("MB pro 1999").
    qsizetype number = at + 1;
    while (number < elements.size() && elements.at(number).value().isEmpty())
        ++number;
    if (number == elements.size() || !isAmount(elements.at(number)) || elements.at(number).value().unit())
        return false;
    // Money stays money right before its number, written as money.
    return !(units.isCurrency(*unit) && nextNonBlank(elements, at + 1) == number &&
             writesMoney(elements.at(at).attributedText().compoundString(), *unit));
}

Element proseOf(const Element &element)
{
    return Element(Value(), AttributedText(element.attributedText().compoundString(), std::nullopt));
}

bool functionWordIsProse(const QList<Element> &elements, qsizetype at, const TakesNoNumber &takesNoNumber)
{
    const Element &element = elements.at(at);
    const QString *function = element.value().string(keys::fn);
    if (!function || !isFunctionWord(element))
        return false;
    const qsizetype next = nextNonBlank(elements, at + 1);
    if (next == elements.size())
        return false;
    const Element &following = elements.at(next);
    if (following.value().isEmpty())
        return holdsUnreadWord(following) && numberAfter(elements, next);
    return startsAmount(elements, next) && takesNoNumber(*function);
}

namespace {

// The symbols and codes of units, currencies and numeral systems, and a few units' names, that
// are words of a language in the case written, from the word lists WordListsTest.cpp reads: one
// written lower-case stands for its capitalised form too (a sentence's first word), and, but for
// a currency's code (which keeps its role in capitals: "ALL", "BOB"), for its capitals. Reviewed
// word by word.
struct SymbolsThatAreWords {
    QLocale::Language language;
    SymbolWord reading;
    // Whether the words' capitals are the words too, not a code.
    bool capitalsToo;
    std::initializer_list<const char16_t *> words;
    const char *reason;
};
const SymbolsThatAreWords kSymbolsThatAreWords[] = {
    {QLocale::English,
     SymbolWord::Prose,
     false,
     {u"all", u"bob", u"cad", u"cop", u"dash", u"gel", u"mad", u"mop", u"pen", u"rub", u"sos", u"top",
      u"try"},
     "currency codes (ALL, BOB, ...) written in lower case: English words"},
    {QLocale::English,
     SymbolWord::Prose,
     false,
     {u"Ron", u"Bob", u"SOs"},
     "currency codes (RON, BOB, SOS) written as names and plurals"},
    {QLocale::English,
     SymbolWord::Prose,
     false,
     {u"AC", u"Ac", u"CT", u"Cl", u"Cm", u"IN", u"In", u"Lea", u"MI", u"MS", u"Ms", u"Mg", u"NM", u"Oz",
      u"PX", u"Pt", u"St"},
     "unit symbols written in another case than their own (ac, ct, cl, cm, in, lea, mi, ms, mg, nm, oz, px, "
     "pt, st): abbreviations, names and elements of English"},
    {QLocale::English, SymbolWord::Prose, false, {u"Oct"}, "October, not the octal system (\"oct\")"},
    {QLocale::English,
     SymbolWord::Prose,
     true,
     {u"are", u"point", u"points", u"cable", u"cables", u"chain", u"chains", u"fur", u"lea"},
     "unit names and symbols that are common English words with another meaning (\"30 are left\", "
     "\"12 points\", \"5 cables\"): the are, the point, the cable, the chain, the furlong and the league "
     "are read as \"a\", \"pt\", \"cbl\", \"ch\", \"furlong\" and \"league\""},
    {QLocale::German,
     SymbolWord::Prose,
     false,
     {u"all", u"irr", u"jmd", u"Bob", u"Doge", u"Gel", u"Huf", u"Jod", u"Top", u"Zar"},
     "currency codes (ALL, IRR, JMD, BOB, DOGE, GEL, HUF, JOD, TOP, ZAR) in another case: German words"},
    {QLocale::German,
     SymbolWord::Prose,
     false,
     {u"Ch", u"EM", u"NS", u"Rad", u"St", u"Okt"},
     "unit symbols in another case than their own (ch, em, ns, rad, st) and the month \"Okt\": German "
     "words and abbreviations"},
    {QLocale::German,
     SymbolWord::UnknownUnit,
     false,
     {u"Std", u"sek", u"Sek"},
     "German abbreviations of \"Stunde\" and \"Sekunde\", not the currencies STD and SEK: a unit the "
     "engine reads only as \"h\" and \"s\""},
    {QLocale::French,
     SymbolWord::Prose,
     false,
     {u"ars", u"bob", u"doge", u"gel", u"ils", u"mur", u"top"},
     "currency codes (ARS, BOB, DOGE, GEL, ILS, MUR, TOP) in lower case: French words"},
    {QLocale::French,
     SymbolWord::Prose,
     true,
     {u"ch", u"picotons"},
     "\"ch\" is the horsepower (\"chevaux\"), not the chain; \"picotons\" a form of \"picoter\", not the "
     "picotonne"},
    {QLocale::Spanish,
     SymbolWord::Prose,
     false,
     {u"huf", u"mur", u"ron", u"sos", u"top", u"zar"},
     "currency codes (HUF, MUR, RON, SOS, TOP, ZAR) in lower case: Spanish words"},
};

// The written text of the one typed piece of `element`; empty when it has none or several.
QStringView typedText(const Element &element)
{
    QStringView typed;
    for (const AttributedTextElement &piece : element.attributedText().elements()) {
        if (!piece.type())
            continue;
        if (!typed.isEmpty())
            return {};
        typed = piece.text();
    }
    return typed.trimmed();
}

} // namespace

SymbolWord symbolWordReading(QStringView written, QLocale::Language language)
{
    if (written.isEmpty())
        return SymbolWord::None;
    // A lower-case word stands for its capitalised form too, and for its capitals where they are
    // the word's.
    const QString lowered = written.toString().toLower();
    const bool capitalised = written.front().isUpper() && written.sliced(1) == QStringView(lowered).sliced(1);
    const bool capitals = written == QStringView(written.toString().toUpper());
    for (const SymbolsThatAreWords &row : kSymbolsThatAreWords) {
        if (row.language != language)
            continue;
        for (const char16_t *word : row.words) {
            const QStringView listed(word);
            if (written == listed || ((capitalised || (capitals && row.capitalsToo)) && listed == lowered))
                return row.reading;
        }
    }
    return SymbolWord::None;
}

SymbolWord symbolWordReading(const Element &element, QLocale::Language language)
{
    const Value &value = element.value();
    if (!(value.unit() && !value.decimal()) && !value.string(keys::nsystem))
        return SymbolWord::None;
    return symbolWordReading(typedText(element), language);
}

namespace {

// The words of a language that open a phrase of their own after an amount ("Paid 12 for ...",
// "Kaffee 3,5 mit ..."): what follows them is no part of the amount. The conversion and rate
// words ("in", "to", "per", "a") have rules of their own. Reviewed word by word.
struct Prepositions {
    QLocale::Language language;
    std::initializer_list<const char16_t *> words;
};
const Prepositions kPrepositions[] = {
    {QLocale::English,
     {u"for", u"at", u"by", u"from", u"with", u"without", u"on", u"off", u"of", u"about", u"after",
      u"before"}},
    {QLocale::German,
     {u"f\u00FCr", u"an", u"am", u"auf", u"bei", u"beim", u"mit", u"von", u"vom", u"zu", u"zum", u"zur",
      u"aus", u"nach", u"ohne", u"um", u"im"}},
    {QLocale::French,
     {u"pour", u"\u00E0", u"au", u"aux", u"chez", u"avec", u"sans", u"par", u"de", u"du", u"des", u"en",
      u"sur"}},
    {QLocale::Spanish,
     {u"para", u"por", u"a", u"al", u"con", u"sin", u"de", u"del", u"en", u"desde", u"hasta", u"sobre"}},
};

bool isPreposition(QStringView word, QLocale::Language language)
{
    return listsWordOf(kPrepositions, word, language);
}

} // namespace

bool unitAfterPrepositionIsProse(const QList<Element> &elements, qsizetype at, QLocale::Language language)
{
    const Value &value = elements.at(at).value();
    if (!value.unit() || value.decimal() || value.hasAttribute(keys::date))
        return false;
    // The plain words back to the number it would belong to.
    bool preposition = false;
    for (qsizetype i = at - 1; i >= 0; --i) {
        const Element &element = elements.at(i);
        if (!element.value().isEmpty())
            return preposition && element.value().decimal() && !element.value().unit();
        for (const AttributedTextElement &piece : element.attributedText().elements()) {
            for (const QStringView word : piece.text().split(u' ', Qt::SkipEmptyParts))
                preposition = preposition || isPreposition(word.trimmed(), language);
        }
    }
    return false;
}

bool ampersandIsProse(const QList<Element> &elements, qsizetype at,
                      const std::function<bool(QStringView)> &isConstant)
{
    const Element &element = elements.at(at);
    if (!isOperator(element.value(), u"and") || element.attributedText().compoundString().trimmed() != u"&")
        return false;
    // A number, a variable or a bracket's value; no constant, unit or word.
    const auto isOperand = [&](qsizetype i) {
        if (i < 0 || i >= elements.size() || !elements.at(i).value().decimal())
            return false;
        for (const AttributedTextElement &piece : elements.at(i).attributedText().elements()) {
            if (isPieceOfType(piece, AttributedText::variableAttributeName) && isConstant &&
                isConstant(piece.text().trimmed()))
                return false;
        }
        return true;
    };
    return !isOperand(previousNonBlank(elements, at - 1)) || !isOperand(nextNonBlank(elements, at + 1));
}

bool commonWordIsProse(const QList<Element> &elements, qsizetype at, QLocale::Language language)
{
    const Element &element = elements.at(at);
    const Value &value = element.value();
    if (!value.string(keys::fn) && !value.hasAttribute(keys::scale))
        return false;
    if (!isCommonWordOf(element.attributedText().compoundString().trimmed(), language))
        return false;
    // A call: its bracket written against it.
    if (at + 1 < elements.size()) {
        const AttributedText::Elements next = elements.at(at + 1).attributedText().elements();
        if (!next.isEmpty() && next.at(0).text().startsWith(u'('))
            return false;
    }
    return true;
}

bool isLabelWord(const QList<Element> &elements, qsizetype at, const LabelKnowledge &knowledge)
{
    return operatorWordIsProse(elements, at) || unitBeforeNumberIsProse(elements, at, knowledge.units) ||
           oneLetterUnitIsProse(elements, at) ||
           oneLetterConstantIsProse(elements, at, knowledge.isConstant) ||
           functionWordIsProse(elements, at, knowledge.takesNoNumber) ||
           commonWordIsProse(elements, at, knowledge.language) ||
           symbolWordReading(elements.at(at), knowledge.language) == SymbolWord::Prose ||
           ampersandIsProse(elements, at, knowledge.isConstant) ||
           unitAfterPrepositionIsProse(elements, at, knowledge.language);
}

} // namespace zalt::reading
