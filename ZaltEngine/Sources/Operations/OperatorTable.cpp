/*
 * Builds the fixed table of operators and adds them in row order: localized word phrases come from
 * the string tables, symbols are listed as single characters, and the priority decides which
 * operator the calculator applies first.
 */
#include "Operations/OperatorTable.h"

#include "Core/Localizer.h"
#include "Operations/OperatorCollection.h"

namespace zalt {

void registerOperators(OperatorCollection &operators, const Localizer &strings)
{
    // Every localized phrase list is read with the same two flags; the key names the entry within
    // the table.
    const auto variants = [&](const char *key, const char *table) {
        return strings.variants(QString::fromLatin1(key), QString::fromLatin1(table), true, false);
    };
    // Each code becomes its own one-character string, so the dashes and signs below are separate
    // symbols of one operator.
    const auto symbols = [](std::initializer_list<char16_t> codes) {
        QStringList list;
        for (char16_t code : codes)
            list << QString(QChar(code));
        return list;
    };

    struct Row {
        const char *id;
        QStringList phrases;
        QStringList symbols;
        qint64 priority;
    };
    // Higher numbers bind tighter: in "2 + 3 * 4" the "*" at 200 goes before "+" at 100, giving
    // 14. The phrases of "mod", "or", "xor", "<<" and ">>" are literals, not read from a table,
    // and "and" has only its symbol.
    const Row rows[] = {
        {"in", variants("conversion.variants", "Operations"), {}, 300},
        {"+", variants("plus.variants", "Operations"), symbols({u'+'}), 100},
        {"-", variants("minus.variants", "Operations"),
         symbols({u'-', u'\u2012', u'\u2013', u'\u2014', u'\u2015', u'\u2212'}), 100},
        {"*", variants("multiply.variants", "Operations"), symbols({u'*', u'\u2715', u'\u00d7'}), 200},
        {"/", variants("divide.variants", "Operations"), symbols({u'/', u'\u00f7'}), 200},
        {"^", {}, symbols({u'^', u'\u02c6'}), 300},
        {"mod", {QStringLiteral("mod")}, {}, 200},
        {"and", {}, symbols({u'&'}), 200},
        {"or", {QStringLiteral("or")}, symbols({u'|'}), 200},
        {"xor", {QStringLiteral("xor")}, {}, 200},
        {"left_shift", {QStringLiteral("<<")}, {}, 200},
        {"right_shift", {QStringLiteral(">>")}, {}, 200},
        // A percentage of an amount is one quantity: "10 + 20% of 50" adds 10 and 10.
        {"percent_of", variants("percent_of.variants", "Percent"), {}, 250},
        {"percent_on", variants("percent_on.variants", "Percent"), {}, 250},
        {"percent_off", variants("percent_off.variants", "Percent"), {}, 250},
        {"as_a_percent_of", variants("as_a_percent_of.variants", "Percent"), {}, 100},
        {"as_a_percent_off", variants("as_a_percent_off.variants", "Percent"), {}, 100},
        {"as_a_percent_on", variants("as_a_percent_on.variants", "Percent"), {}, 100},
        {"percent_of_what_is", variants("percent_of_what_is.variants", "Percent"), {}, 100},
        {"percent_off_what_is", variants("percent_off_what_is.variants", "Percent"), {}, 100},
        {"percent_on_what_is", variants("percent_on_what_is.variants", "Percent"), {}, 100},
    };
    // The row order becomes the order of operators(); a later row with an identifier already added
    // would take over its look-up and its phrases.
    for (const Row &row : rows)
        operators.add(
            std::make_shared<Operator>(QString::fromLatin1(row.id), row.phrases, row.symbols, row.priority));
}

} // namespace zalt
