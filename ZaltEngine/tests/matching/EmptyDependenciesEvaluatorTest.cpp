#include "Evaluation/EmptyDependenciesEvaluator.h"

#include "ElementBuilders.h"

#include "Core/CacheManager.h"
#include "Core/Localizer.h"
#include "Core/StringRangeDetector.h"
#include "Reading/Refusal.h"

#include <gtest/gtest.h>

using namespace zalt;
using namespace zalt::testing;

namespace {

class NoNesting final : public EvaluationContext {
public:
    ElementList evaluate(const ElementList &elements) override
    {
        ADD_FAILURE() << "the dependencies step never evaluates a sub-line";
        return elements;
    }
};

class EmptyDependencies : public ::testing::Test {
protected:
    // Runs the step over a line given as one untyped element, the way a line without any
    // recognised piece reaches it.
    void record(Context &context, const QString &line)
    {
        NoNesting nesting;
        const ElementList elements = list({plain(line)});
        EXPECT_EQ(evaluator.evaluate(elements, context, nesting), std::nullopt);
    }

    static bool recordedUndefined(const Context &context, const QString &name)
    {
        return context.dependencyFor(Context::varPrefix + name).isAbsent();
    }

    StringRangeDetector words;
    EmptyDependenciesEvaluator evaluator{words, tableWords()};
};

} // namespace

TEST_F(EmptyDependencies, DefinedVariableKeepsItsValueUndefinedWordIsRecordedEmpty)
{
    Context context;
    const Value ten = Value::fromDecimal(Decimal(qint64{10}));
    // What the variables extractor records for a variable it found.
    context.addDependencyOn(QStringLiteral("var_price"), IsEquatable(ten));
    record(context, QStringLiteral("price times apples"));
    EXPECT_TRUE(context.dependencyFor(QStringLiteral("var_price")).isEqual(IsEquatable(ten)));
    EXPECT_TRUE(recordedUndefined(context, QStringLiteral("apples")));
    EXPECT_TRUE(recordedUndefined(context, QStringLiteral("times")));
}

TEST_F(EmptyDependencies, NumbersAndPunctuationAreWordsToo)
{
    Context context;
    record(context, QStringLiteral("12 + 3\n"));
    for (const char *name : {"12", "+", "3"}) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(recordedUndefined(context, QString::fromLatin1(name)));
    }
    EXPECT_FALSE(context.hasDependencyOn(QStringLiteral("var_")));
    EXPECT_FALSE(context.hasDependencyOn(QStringLiteral("var_3\n")));
}

TEST_F(EmptyDependencies, NeverChangesTheList)
{
    Context context;
    NoNesting nesting;
    const ElementList elements = list({number(1), plain(QStringLiteral(" m"))});
    EXPECT_EQ(evaluator.evaluate(elements, context, nesting), std::nullopt);
    EXPECT_EQ(evaluator.evaluate(ElementList(), context, nesting), std::nullopt);
    EXPECT_TRUE(context.dependencies().contains(QStringLiteral("var_m")));
}

// A variable is stored under its lower-cased name, which may hold several words (and "x1" is two
// words to the word cutter). The line must depend on exactly the keys a later definition writes.
TEST_F(EmptyDependencies, RecordsTheKeysVariablesAreStoredUnder)
{
    struct Row {
        const char *line;
        const char *variable;
    };
    const Row rows[] = {
        {"Price * 2", "price"},
        {"my var * 2", "my var"},
        {"My Var + 1", "my var"},
        {"x1 + 1", "x1"},
        {"a b c d e f g + 1", "a b c d e f g"},
        {"total:  net  tax", "net  tax"},
        // Beyond ASCII: the key is the canonical (composed) form of the lower-cased run, also
        // where lower-casing changes the length ("İ" becomes "i" and a combining dot).
        {"Größe mal 2", "größe mal"},
        {"Cafe\u0301 Preis + 1", "caf\u00e9 preis"},
        {"\u0130x Wert + 1", "i\u0307x wert"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        Context context;
        record(context, QString::fromUtf8(row.line));
        EXPECT_TRUE(recordedUndefined(context, QString::fromUtf8(row.variable)));
    }
    // Names longer than the longest name looked for are not recorded.
    Context context;
    record(context, QStringLiteral("a b c d e f g h"));
    EXPECT_FALSE(context.hasDependencyOn(QStringLiteral("var_a b c d e f g h")));
}

// Every run of up to seven words is recorded once, in the order of its first word, and nothing
// else: also on a line far longer than most, with words of every length and repeated ones.
TEST_F(EmptyDependencies, EveryRunOfALongLineExactlyOnce)
{
    QStringList words;
    for (int i = 0; i < 90; ++i)
        words.append(QString(1 + i % 9, QChar(u'a' + i % 7)));
    QStringList expected;
    for (qsizetype first = 0; first < words.size(); ++first) {
        for (qsizetype last = first; last < std::min(words.size(), first + 7); ++last) {
            const QString key = Context::varPrefix + words.mid(first, last - first + 1).join(u' ');
            if (!expected.contains(key))
                expected.append(key);
        }
    }
    Context context;
    record(context, words.join(u' ').toUpper());
    EXPECT_EQ(context.dependencies().keys(), expected);
}

// Pieces that never lie inside a new variable's name end the runs; every single word still counts.
TEST_F(EmptyDependencies, NoNameAcrossPiecesNamesCannotHold)
{
    const Element times =
        operatorElement(QStringLiteral("*"), QStringLiteral("x"), AttributedText::operatorAttributeName);
    const Element in =
        operatorElement(QStringLiteral("in"), QStringLiteral("in"), AttributedText::operatorAttributeName);
    struct Row {
        const char *name;
        ElementList elements;
        QStringList recorded;
        QStringList skipped;
    };
    const Row rows[] = {
        {"operator symbol and comment",
         list({plain(QStringLiteral("my var ")), symbol(QStringLiteral("*")), plain(QStringLiteral(" 2 ")),
               typedPlain(QStringLiteral("// net tax"), AttributedText::commentAttributeName)}),
         {"my var", "net", "tax", "2"},
         {"var * 2", "* 2", "net tax", "2 //"}},
        {"operator word",
         list({plain(QStringLiteral("total ")), in, plain(QStringLiteral(" euros"))}),
         {"total", "in", "euros"},
         {"total in", "in euros"}},
        {"the letter x may be part of a name",
         list({plain(QStringLiteral("a ")), times, plain(QStringLiteral(" b"))}),
         {"a x b", "a x"},
         {}},
        {"assignment sign and brackets",
         list({plain(QStringLiteral("my var")), assignment(), bracket(QStringLiteral("(")),
               plain(QStringLiteral("a b")), bracket(QStringLiteral(")"))}),
         {"my var", "a b"},
         {"var=", "var=(a", "(a", "b)"}},
        {"label",
         list({typedPlain(QStringLiteral("net tax: "), AttributedText::labelAttributeName), number(5)}),
         {"net", "tax"},
         {"net tax"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        Context context;
        NoNesting nesting;
        evaluator.evaluate(row.elements, context, nesting);
        for (const QString &name : row.recorded)
            EXPECT_TRUE(recordedUndefined(context, name)) << name.toStdString();
        for (const QString &name : row.skipped)
            EXPECT_FALSE(context.hasDependencyOn(Context::varPrefix + name)) << name.toStdString();
    }
}

// A calculated line's pieces are stretches of the line itself: they must record exactly what the
// same pieces made as strings of their own record, under the ids the table gives the keys' texts.
TEST_F(EmptyDependencies, PiecesOfOneLineRecordWhatPiecesOfTheirOwnRecord)
{
    struct Piece {
        qsizetype from;
        qsizetype length;
        std::optional<QString> type;
    };
    struct Row {
        const char *line;
        std::vector<Piece> pieces;
        QStringList expected;
    };
    const std::optional<QString> none;
    const QString &symbolType = AttributedText::operatorSymbolAttributeName;
    const Row rows[] = {
        {"My Var * 2 apples",
         {{0, 7, none}, {7, 1, symbolType}, {8, 9, none}},
         {"my", "my var", "var", "*", "2", "2 apples", "apples"}},
        // An empty piece bars the words around it like any other.
        {"ab cd ef", {{0, 5, none}, {5, 0, symbolType}, {5, 3, none}}, {"ab", "ab cd", "cd", "ef"}},
        // Stretches that skip a character are not the line: their texts are joined.
        {"ab,cd ef", {{0, 2, none}, {3, 5, none}}, {"abcd", "abcd ef", "ef"}},
        {"Größe in Meter", {{0, 6, none}, {6, 2, AttributedText::operatorAttributeName}, {8, 6, none}}, {}},
        {"\u0130x Wert + 1", {{0, 11, none}}, {}},
        {"Cafe\u0301 Preis", {{0, 5, none}, {5, 6, none}}, {}},
    };
    for (const Row &row : rows) {
        const QString line = QString::fromUtf8(row.line);
        SCOPED_TRACE(row.line);
        QList<Element> inPlace;
        QList<Element> ofTheirOwn;
        for (const Piece &piece : row.pieces) {
            inPlace.append(
                Element(Value(), AttributedText(line, TextRange{piece.from, piece.length}, piece.type)));
            ofTheirOwn.append(
                Element(Value(), AttributedText(line.sliced(piece.from, piece.length), piece.type)));
        }
        KeyTable table;
        const auto recorded = [&](const QList<Element> &elements) {
            Context context;
            context.setKeyTable(&table);
            NoNesting nesting;
            evaluator.evaluate(list(elements), context, nesting);
            for (auto it = context.dependencies().cbegin(); it != context.dependencies().cend(); ++it)
                EXPECT_EQ(it.keyId(), table.intern(it.key())) << it.key().toStdString();
            return context.dependencies().keys();
        };
        const QStringList keys = recorded(inPlace);
        EXPECT_FALSE(keys.isEmpty());
        EXPECT_EQ(keys, recorded(ofTheirOwn));
        if (!row.expected.isEmpty()) {
            QStringList expected;
            for (const QString &name : row.expected)
                expected.append(Context::varPrefix + name);
            EXPECT_EQ(keys, expected);
        }
    }
}

TEST_F(EmptyDependencies, CachedLineIsDroppedOnceAWordBecomesAVariable)
{
    const Value ten = Value::fromDecimal(Decimal(qint64{10}));
    struct Row {
        const char *line;
        const char *variable;
    };
    const Row rows[] = {{"Price * 2", "price"}, {"my var * 2", "my var"}, {"x1 * 2", "x1"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const QString line = QString::fromUtf8(row.line);
        Context lineContext;
        record(lineContext, line);
        CacheManager cache;
        CalculatorResult result;
        result.formattedString = AttributedText(line, std::nullopt);
        result.dependencies = lineContext.dependencies();
        cache.store(result);

        EXPECT_TRUE(cache.cachedResult(line, Dictionary()).has_value());
        const Dictionary defined{{Context::varPrefix + QString::fromUtf8(row.variable), IsEquatable(ten)}};
        EXPECT_FALSE(cache.cachedResult(line, defined).has_value());
    }
}

TEST_F(EmptyDependencies, VariableTheExtractorsDidNotTakeIsRecordedWithItsValue)
{
    // A hidden variable ("ppi") is never extracted; the line stays cached while it keeps its value.
    const Value ppi = Value::fromDecimal(Decimal(qint64{96}));
    Context context(Dictionary{{QStringLiteral("var_ppi"), IsEquatable(ppi)}});
    record(context, QStringLiteral("PPI"));
    EXPECT_TRUE(context.dependencyFor(QStringLiteral("var_ppi")).isEqual(IsEquatable(ppi)));

    CacheManager cache;
    CalculatorResult result;
    result.formattedString = AttributedText(QStringLiteral("PPI"), std::nullopt);
    result.dependencies = context.dependencies();
    cache.store(result);
    EXPECT_TRUE(cache.cachedResult(QStringLiteral("PPI"), context.data()).has_value());
    const Dictionary changed{
        {QStringLiteral("var_ppi"), IsEquatable(Value::fromDecimal(Decimal(qint64{72})))}};
    EXPECT_FALSE(cache.cachedResult(QStringLiteral("PPI"), changed).has_value());
}
