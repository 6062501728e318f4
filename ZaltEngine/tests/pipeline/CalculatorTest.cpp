#include "Calculator/Calculator.h"

#include "Calculator/CancelableOperation.h"
#include "Core/CacheManager.h"
#include "Evaluation/Evaluator.h"
#include "Functions/Function.h"
#include "Reading/Refusal.h"

#include <QLocale>
#include <QMap>

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <thread>

using namespace zalt;

namespace {

class CalculatorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale(QStringLiteral("en_US")));
        calculator = std::make_shared<Calculator>();
        calculator->initialize();
    }
    void TearDown() override { QLocale::setDefault(QLocale::c()); }

    Calculator::MultilineResult calculate(const QString &text,
                                          ContextPtr context = std::make_shared<Context>())
    {
        std::lock_guard lock(calculator->engineLock());
        return calculator->calculate(text, context);
    }

    // The number, "refused: " and the reason, or "none".
    static QString decimalOf(const Value &value)
    {
        if (const std::optional<QStringView> reason = refusalReason(value))
            return QStringLiteral("refused: ") + reason->toString();
        const Decimal *d = value.decimal();
        return d ? d->toString() : QStringLiteral("none");
    }

    static QString decimalAt(const Context &context, const QString &key)
    {
        const IsEquatable stored = context.value(key);
        return stored.value() ? decimalOf(*stored.value()) : QStringLiteral("absent");
    }

    // A run's lines and what it leaves in its context, in order: the keys it wrote and what its
    // lines read (but the time, which differs between two calculators).
    static std::string describe(const Calculator::MultilineResult &result)
    {
        QStringList lines;
        for (const CalculatorResult &line : result.lines)
            lines << line.formattedString.compoundString() + QStringLiteral(" | ") +
                         line.value.shortDescription() + QStringLiteral(" | ") +
                         line.formattedValue.regular().value_or(QString());
        const std::optional<FormattedValue> total = result.context->grandTotalFormatted();
        lines << QStringLiteral("total ") +
                     (total ? total->regular().value_or(QString()) : QStringLiteral("none"));
        // The entries as a set: the order they were written in means nothing.
        for (const Dictionary *dictionary : {&result.context->data(), &result.context->dependencies()}) {
            QStringList entries;
            for (auto it = dictionary->cbegin(); it != dictionary->cend(); ++it) {
                if (!it.key().startsWith(Context::currentTimeKey))
                    entries << it.key() + QStringLiteral(" = ") + it.value().description();
            }
            entries.sort();
            lines << entries;
        }
        return lines.join(QLatin1Char('\n')).toStdString();
    }

    static std::string describeFresh(const QString &text)
    {
        auto fresh = std::make_shared<Calculator>();
        fresh->initialize();
        std::lock_guard lock(fresh->engineLock());
        const std::string described = describe(fresh->calculate(text, std::make_shared<Context>()));
        fresh->stop();
        return described;
    }

    std::shared_ptr<Calculator> calculator;
};

struct CancelAfter final : CancelableOperation {
    mutable int checks = 0;
    int allowed;
    explicit CancelAfter(int allowedChecks) : allowed(allowedChecks) {}
    bool isCanceled() const override { return checks++ >= allowed; }
};

} // namespace

TEST_F(CalculatorTest, LinesAreCutByEveryPlatformTerminator)
{
    struct Row {
        const char16_t *text;
        QStringList lines;
    };
    const Row rows[] = {
        {u"", {}},
        {u"1\n", {"1\n"}},
        {u"1\n\n2", {"1\n", "\n", "2"}},
        {u"1\r\n2", {"1\r\n", "2"}},
        {u"1\r2", {"1\r", "2"}},
        {u"1\u20282\u20293\u00854", {"1\u2028", "2\u2029", "3\u0085", "4"}},
    };
    for (const Row &row : rows) {
        const QString text = QString::fromUtf16(row.text);
        SCOPED_TRACE(text.toStdString());
        const auto result = calculate(text);
        QStringList lines;
        for (const CalculatorResult &line : result.lines)
            lines << line.formattedString.compoundString();
        EXPECT_EQ(lines, row.lines);
    }
}

TEST_F(CalculatorTest, PreviousResultsAndGrandTotal)
{
    const auto result = calculate(QStringLiteral("2\n\n3\n// note\n# header\nx:\n5"));
    ASSERT_EQ(result.lines.size(), 7);
    const IsEquatable previousResults = result.context->value(Context::prevResultsKey);
    const ValuesList *previous = previousResults.valuesList();
    ASSERT_TRUE(previous);
    EXPECT_EQ(previous->count(), 7);
    EXPECT_TRUE(previous->at(1).isEmpty());
    EXPECT_EQ(decimalAt(*result.context, Context::prevResultKey), "5");
    // Empty lines, comments, headers and labels neither reset nor interrupt the total.
    EXPECT_EQ(decimalAt(*result.context, Context::grandTotalKey), "10");
    ASSERT_TRUE(result.context->grandTotalFormatted());
    EXPECT_EQ(result.context->grandTotalFormatted()->regular(), "10");
}

TEST_F(CalculatorTest, GrandTotalHoldsEachValueOnce)
{
    const struct {
        const char *text;
        const char *total;
    } rows[] = {
        // A line that only repeats lines above adds nothing.
        {"10\n20\n30\nsum", "60"},
        {"10\n20\nTotal: total", "30"},
        {"10\n20\navg", "30"},
        {"10\n20\nprev", "30"},
        {"10\n20\nsum // both", "30"},
        {"10\n20\nsum in hex", "30"},
        {"10\n\n20\nsum\nsum", "30"},
        // Computing with an aggregate makes a new value, which adds.
        {"10\n20\nsum * 2", "90"},
        {"10\nprev - 3", "17"},
        // A bare percentage is a rate, not an amount.
        {"tax = 20%\n100 + tax", "120"},
        {"10\n10 as a % of 50\n5", "15"},
        {"50% * 200", "100"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const auto result = calculate(QString::fromLatin1(row.text));
        EXPECT_EQ(decimalAt(*result.context, Context::grandTotalKey), row.total);
    }
}

TEST_F(CalculatorTest, EmptyTextWritesNoTotal)
{
    const auto result = calculate(QString());
    EXPECT_TRUE(result.lines.isEmpty());
    EXPECT_FALSE(result.context->grandTotalFormatted());
    // The run's context still receives the global data.
    EXPECT_EQ(result.context->data().size(), calculator->context().data().size());
}

TEST_F(CalculatorTest, GrandTotalContinuesAcrossAPassedInContext)
{
    auto context = std::make_shared<Context>();
    context->setValue(Context::grandTotalKey, Value::fromInteger(100));
    calculate(QStringLiteral("5"), context);
    EXPECT_EQ(decimalAt(*context, Context::grandTotalKey), "105");
}

TEST_F(CalculatorTest, TotalThatCannotBeExtendedStaysAway)
{
    // A time zone cannot be added to a number: "+" gives no result, and the total stays refused
    // from then on, naming the line, rather than a new total of the lines after it.
    auto context = std::make_shared<Context>();
    context->setValue(Context::grandTotalKey, Value::fromTimeZone(QTimeZone("Europe/Berlin")));
    auto run = [&](const char *text) {
        std::lock_guard lock(calculator->engineLock());
        return calculator->calculate(QString::fromLatin1(text), context);
    };
    run("5");
    EXPECT_EQ(decimalAt(*context, Context::grandTotalKey),
              "refused: line 1 (plain numbers) does not add to a time zone");
    run("7");
    EXPECT_EQ(decimalAt(*context, Context::grandTotalKey),
              "refused: line 1 (plain numbers) does not add to a time zone");
    EXPECT_FALSE(context->grandTotalFormatted()->regular());
}

// The grand total adds like with like: dates and times of day stay out of it, plain numbers take
// the unit of the amounts around them, and amounts of two kinds leave the document without one.
TEST_F(CalculatorTest, GrandTotalAddsLikeWithLike)
{
    const struct {
        const char *text;
        const char *total; // "" for none
    } rows[] = {
        {"10\ntoday + 3 days\n2\n3", "15"},
        {"10:30\n5\n3", "8"},
        {"today\n2 h\n30 min", "150 min"},
        {"$10\n5", "$15"},
        {"5\n$10", "$15"},
        {"2 kg\n500 g", "2,500 g"},
        // Plain numbers beside weights are two kinds, beside money they are money.
        {"2 kg\n500 g\n1", ""},
        {"kg\n5", "5"},
        {"5 km\n3 kg", ""},
        {"5 km\n3 kg\n2 kg", ""},
        {"$10\n5 km\n$5", ""},
        // Without rates two currencies do not convert.
        {"$10\n\u20AC5", ""},
        // A quotient no unit measures gives nothing, and so adds nothing.
        {"100 km / 2 h\n5 km", "5 km"},
        {"500 km / 8 l\n1000 km / 16 l", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        const auto result = calculate(QString::fromUtf8(row.text));
        const std::optional<FormattedValue> total = result.context->grandTotalFormatted();
        EXPECT_EQ(total ? total->regular().value_or(QString()) : QString(), QString::fromUtf8(row.total));
    }
}

TEST_F(CalculatorTest, CachedLinesRepeatTheirResultAndTheirWrites)
{
    const QString text = QStringLiteral("1 + 1\n2 * 3");
    const auto first = calculate(text);
    const auto second = calculate(text);
    ASSERT_EQ(first.lines.size(), second.lines.size());
    for (qsizetype i = 0; i < first.lines.size(); ++i)
        EXPECT_EQ(first.lines.at(i), second.lines.at(i));
    const auto hit =
        calculator->cacheManager().cachedResult(QStringLiteral("1 + 1\n"), second.context->data());
    EXPECT_TRUE(hit);
    EXPECT_TRUE(second.lines.at(0).extensionsLog.isEmpty());
}

// A long document keeps a result per line: the run that calculated a line, the runs that take
// it up again and the per-line cache hold one copy of it.
TEST_F(CalculatorTest, ALineResultIsHeldOnceByTheRunsAndTheCache)
{
    const auto first = calculate(QStringLiteral("1 + 1\n2 * 3"));
    const auto second = calculate(QStringLiteral("1 + 1\n2 * 3\n4"));
    const SharedCalculatorResult cached =
        calculator->cacheManager().sharedResult(QStringLiteral("1 + 1\n"), Dictionary());
    ASSERT_FALSE(cached.isNull());
    EXPECT_EQ(&*cached, &first.lines.at(0));
    EXPECT_EQ(&second.lines.at(0), &first.lines.at(0));
    EXPECT_EQ(decimalOf(second.lines.at(1).value), QStringLiteral("6"));
}

// However many names a document's lines read (each run of words a line holds is one), an edit
// calculates only the lines it reached: the keys of the names the kept lines read are never too
// many to keep.
TEST_F(CalculatorTest, AnEditOfADocumentOfManyNamesCalculatesOnlyTheLinesItReached)
{
    // Words of letters alone, none like another.
    const auto word = [](int n) {
        QString letters = QStringLiteral("q");
        for (; n > 0; n /= 26)
            letters += QChar(u'a' + n % 26);
        return letters;
    };
    QString text;
    int words = 0;
    for (int line = 0; line < 12000; ++line) {
        for (int k = 0; k < 6; ++k)
            text += word(++words) + QLatin1Char(' ');
        text += QString::number(line) + QLatin1Char('\n');
    }
    calculate(text);
    ASSERT_GT(calculator->cacheManager().keys().size(), CacheManager::kMaxKeys);
    const auto edited = calculate(text + QStringLiteral("5"));
    EXPECT_EQ(edited.changes.calculated, std::vector<qsizetype>{12000});
    EXPECT_EQ(edited.lines.size(), 12001);
}

// A variable's name is held once: the run's data, what the assigning line wrote and read, and
// what the lines reading it read all point at one text, so that a variable costs its entries and
// no copy of its name each.
TEST_F(CalculatorTest, AVariablesNameIsHeldOnceWhereverItIsKept)
{
    const auto result = calculate(QStringLiteral("price = 5\nprice * 2\nprice + 1"));
    ASSERT_EQ(result.lines.size(), 3);
    const QString key = QStringLiteral("var_price");
    const auto keyIn = [&key](const Dictionary &dictionary) {
        const auto found = dictionary.constFind(key);
        return found == dictionary.cend() ? nullptr : found.key().constData();
    };
    const QChar *held = keyIn(result.context->data());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(keyIn(result.lines.at(0).updates), held);
    EXPECT_EQ(keyIn(result.lines.at(0).dependencies), held);
    EXPECT_EQ(keyIn(result.lines.at(1).dependencies), held);
    EXPECT_EQ(keyIn(result.lines.at(2).dependencies), held);
}

// A line read alone shows what a document of that line alone shows, in the global context
// (constants, the rates' currencies), and keeps nothing in the per-line cache.
TEST_F(CalculatorTest, ALineReadAloneShowsWhatItsDocumentShows)
{
    for (const char *line : {"e * 2\n", "USD 5 + $1\n", "sum 3\n", "Hair gel 24 * $3.20\n", "rnet * 12\n",
                             "X-ray 85\n", "12,5\n"}) {
        SCOPED_TRACE(line);
        const QString text = QString::fromUtf8(line);
        const Calculator::Result document = calculate(text).lines.at(0);
        std::lock_guard lock(calculator->engineLock());
        const Calculator::Result alone = calculator->calculateAlone(text);
        EXPECT_EQ(alone.value, document.value);
        EXPECT_EQ(alone.formattedValue.regular(), document.formattedValue.regular());
    }
    std::lock_guard lock(calculator->engineLock());
    calculator->calculateAlone(QStringLiteral("7 * 6\n"));
    EXPECT_FALSE(calculator->cacheManager().cachedResult(QStringLiteral("7 * 6\n"), Dictionary()));
}

TEST_F(CalculatorTest, CancellationBeforeTheFirstLineGivesNothing)
{
    CancelAfter before(0);
    std::lock_guard lock(calculator->engineLock());
    const auto result = calculator->calculate(QStringLiteral("1\n2\n3"), std::make_shared<Context>(), before);
    EXPECT_TRUE(result.lines.isEmpty());
    EXPECT_TRUE(result.context->data().isEmpty());
}

// A calculation superseded while a line is under way stops within that line: the steps after
// the moment it was cancelled do not run, the run ends without the line, and nothing partial
// of it is cached for the next run.
TEST_F(CalculatorTest, CancellationStopsWithinALine)
{
    struct Flag final : CancelableOperation {
        bool canceled = false;
        bool isCanceled() const override { return canceled; }
    } operation;
    // The first evaluator cancels on the line "4 * 5"; the last one notes every line it sees.
    struct Canceler final : Evaluator {
        Flag *flag = nullptr;
        std::optional<ElementList> evaluate(const ElementList &elements, Context &,
                                            EvaluationContext &) override
        {
            if (flag && elements.attributedText().compoundString().startsWith(QStringLiteral("4 * 5")))
                flag->canceled = true;
            return std::nullopt;
        }
    };
    struct Witness final : Evaluator {
        QStringList seen;
        std::optional<ElementList> evaluate(const ElementList &elements, Context &,
                                            EvaluationContext &) override
        {
            seen << elements.attributedText().compoundString();
            return std::nullopt;
        }
    };
    auto canceler = std::make_unique<Canceler>();
    auto witness = std::make_unique<Witness>();
    Canceler *cancelerPointer = canceler.get();
    Witness *witnessPointer = witness.get();
    calculator->evaluators().add(std::move(canceler), std::numeric_limits<qint64>::min());
    calculator->evaluators().add(std::move(witness), std::numeric_limits<qint64>::max());

    const QString text = QStringLiteral("1 + 2\n4 * 5\n6");
    cancelerPointer->flag = &operation;
    {
        auto context = std::make_shared<Context>();
        std::lock_guard lock(calculator->engineLock());
        const auto result = calculator->calculate(text, context, operation);
        ASSERT_EQ(result.lines.size(), 1);
        EXPECT_EQ(decimalOf(result.lines.at(0).value), QStringLiteral("3"));
        EXPECT_FALSE(context->grandTotalFormatted());
    }
    EXPECT_FALSE(witnessPointer->seen.join(u'|').contains(QStringLiteral("4 * 5")));

    cancelerPointer->flag = nullptr;
    const auto again = calculate(text);
    ASSERT_EQ(again.lines.size(), 3);
    EXPECT_EQ(decimalOf(again.lines.at(1).value), QStringLiteral("20"));
    EXPECT_EQ(decimalOf(again.lines.at(2).value), QStringLiteral("6"));
}

TEST_F(CalculatorTest, EditedDocumentReadsAsInAFreshCalculator)
{
    const struct {
        const char *before;
        const char *after;
    } rows[] = {
        {"a = 2\nb = a * 3\nb + 1\nsum", "a = 5\nb = a * 3\nb + 1\nsum"},
        {"x = 4\n10\nx + 1", "10\nx + 1"},
        {"10\nx + 1", "x = 4\n10\nx + 1"},
        {"1\n2\nsum\n3\nprev\navg", "1\n2\n7\nsum\n3\nprev\navg"},
        {"1 + 1\n5\nsum\ntotal", "2\n5\nsum\ntotal"},
        {"1\n\n2\nsum", "1\n2\nsum"},
        {"y + 1\ny = 3\ny\ny * 2", "y + 1\ny = 4\ny\ny * 2"},
        {"10%\n5\n20 + 10%", "5\n10%\n20 + 10%"},
        {"c = 1\nc = c + 1\nc", "c = 1\nc = c + 2\nc"},
        {"3 m\n40 cm\nsum\nsum in cm", "3 m\n41 cm\nsum\nsum in cm"},
        {"1\n2\n3", "1\n2\n3\n"},
        {"1\n2\n3\n4", "1\n4"},
        {"5\n6", ""},
        {"1\r\n2\r\n3", "1\r2\r\n3"},
        {"x = 2\r\nx * 3\r\nsum\r\n", "x = 2\r\nx * 4\r\nsum\r\n"},
        {"1\n2", "1\n2\n3"},
        {"1\n2\n", "1\n2"},
        {"7\n7\n7\n7", "7\n7\n7"},
        {"7\n7\n7", "7\n7\n7\n7"},
        {"a = 1\nb = 2\na + b\nsum", "a = 1\nb = 2\nb = 3\na + b\nsum"},
        // A line in between that no longer writes the name it wrote, which a line below reads.
        {"x = 4\ny = 1\nx + y", "x = 4\nz = 1\nx + y"},
        {"x = 4\ny = 1\n2\nx + y\nsum", "x = 4\ny\n2\nx + y\nsum"},
        {"1\u20282\u20283\nprev", "1\u20285\u20283\nprev"},
        {"2 kg\n3 kg\n4\n5 kg\ntotal", "2 kg\n3 m\n4\n5 kg\ntotal"},
        // Amounts that do not add, and dates, which stay out of the total.
        {"5 km\n3 km\n2 km", "5 km\n3 kg\n2 km"},
        {"5 km\n3 kg\n2 km", "5 km\n3 km\n2 km"},
        {"10\n2\n3", "10\ntoday + 3 days\n2\n3"},
        // Where a terminator joins or parts at the edge of the common characters.
        {"1\r2\n3", "1\r\n2\n3"},
        {"1\r\n2\n3", "1\r2\n3"},
        {"4\r", "4\r\n"},
        {"4\n\n5\nsum", "4\r\n5\nsum"},
        {"1\n2\n3\nsum", "0\n1\n2\n3\nsum"},
        {"1\n2\n3\nsum", "\n1\n2\n3\nsum"},
        {"1\n2\n3", "1\n2\n3\r\n4"},
        // A name set to nothing is read otherwise than a name that is none, either way round.
        {"km\n5 km", "km =\nkm\n5 km"},
        {"km =\nkm\n5 km", "km\n5 km"},
        {"x kg\nx", "x =\nx kg\nx"},
        {"x =\nx kg\nx", "x kg\nx"},
        {"Hotel\nHotel =\nHotel", "Hotel =\nHotel\nHotel =\nHotel"},
        {"3 + Hotel\n4", "Hotel =\n3 + Hotel\n4"},
        {"total += 3", "total =\ntotal += 3"},
        // A conversion that found its variable holding no density read it all the same.
        {"ppi = today\n1 cm in px", "ppi = 320\n1 cm in px"},
        {"ppi =\n1 cm in px", "ppi = 320\n1 cm in px"},
        // A name of two words is found whatever white space parts its words, but read only as
        // written: the other spelling stored hides no shorter name within it.
        {"total = 5\nmy  total", "total = 5\nmy total = 3\nmy  total"},
        {"total = 5\nmy total = 3\nmy  total", "total = 5\nmy  total"},
        {"total = 5\nMy\ttotal * 2", "total = 5\nmy total = 3\nMy\ttotal * 2"},
        {"a = 10\nprice = 2\na - net price", "a = 10\nprice = 2\nnet  price = 3\na - net price"},
        {"a = 10\nprice = 2\nnet  price = 3\na - net price", "a = 10\nprice = 2\na - net price"},
    };
    // Every other row with the key table cleared between the runs: nothing of the first run is
    // taken up by ids the table has given to other keys since.
    bool clearKeys = false;
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.before) + " => " + row.after + (clearKeys ? " (keys cleared)" : ""));
        calculate(QString::fromUtf8(row.before));
        if (clearKeys) {
            std::lock_guard lock(calculator->engineLock());
            calculator->cacheManager().keys().clear();
            // New ids in another order than the first run's.
            calculator->cacheManager().keys().intern(QStringLiteral("var_unrelated"));
        }
        clearKeys = !clearKeys;
        const std::string edited = describe(calculate(QString::fromUtf8(row.after)));
        EXPECT_EQ(edited, describeFresh(QString::fromUtf8(row.after)));
    }
}

// One calculator through a series of edits, each compared with a fresh calculator: lines that
// come to read more names and fewer, lines removed between others and the same edits over again,
// so that what is kept of each line (the names it read and wrote) is rewritten, moved and packed
// many times, and a later change of a name still reaches every line that reads it.
TEST_F(CalculatorTest, LinesEditedOverAndOverReadWhatTheyReadNow)
{
    const char *const cycle[] = {
        "x = 1\ny = 2\nz = 3\nx\ny\nz\nsum",
        "x = 1\ny = 2\nz = 3\nx + y + z\ny\nz\nsum",
        "x = 1\ny = 5\nz = 3\nx + y + z\ny\nz\nsum",
        "x = 1\ny = 5\nz = 3\nx\ny\nz\nsum",
        "x = 7\ny = 5\nz = 3\nx\ny\nz\nsum",
        "x = 7\nz = 3\nx\nz\nsum",
        "x = 7\nz = 4\nx\nz\nsum",
        "x = 7\nw = 1\nz = 4\nx * w\nz + w\nsum",
        "x = 7\nw = 2\nz = 4\nx * w\nz + w\nsum",
    };
    for (int round = 0; round < 4; ++round) {
        for (const char *document : cycle) {
            SCOPED_TRACE(std::to_string(round) + ": " + document);
            const QString text = QString::fromUtf8(document);
            EXPECT_EQ(describe(calculate(text)), describeFresh(text));
        }
    }
}

// The run's context holds what every line read, also where adding a line's value to the grand
// total read something in between (lengths in pixels and centimetres meet through the screen's
// density).
TEST_F(CalculatorTest, TheRunsContextHoldsWhatEveryLineRead)
{
    const char *const documents[] = {
        "1 px\n2 cm\napples + 1\npears * 2",
        "1 px\n2 cm\n3 cm\nppi = 100\n4 cm\nplums + 1\n5 px\nfigs - 1",
        "apples + 1\n1 px\npears * 2\n2 cm\nplums / 2",
    };
    for (const char *document : documents) {
        SCOPED_TRACE(document);
        const Calculator::MultilineResult result = calculate(QString::fromUtf8(document));
        const Dictionary &read = result.context->dependencies();
        for (const CalculatorResult &line : result.lines) {
            for (auto it = line.dependencies.cbegin(); it != line.dependencies.cend(); ++it)
                EXPECT_TRUE(read.contains(it.key())) << it.key().toStdString();
        }
    }
}

// A line met again after a name it mentions was set to nothing reads that name as a variable,
// as where the line is met first after it: the result kept from the first reading, when the
// name was none, does not hold.
TEST_F(CalculatorTest, ALineMetAgainReadsANameSetToNothingSinceAsAVariable)
{
    const auto lastLine = [](const Calculator::MultilineResult &result) {
        const CalculatorResult &line = result.lines.constLast();
        QStringList pieces;
        for (const AttributedTextElement &piece : line.formattedString.elements())
            pieces << piece.text().toString() + u'/' + piece.type().value_or(QString());
        return (pieces.join(u'|') + QStringLiteral(" = ") + line.value.shortDescription()).toStdString();
    };
    const struct {
        const char *line;
        const char *unset;
    } rows[] = {{"price", "price ="}, {"x kg", "x ="}, {"Hotel * 2", "Hotel ="}, {"5 km", "km ="}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const QString line = QString::fromUtf8(row.line);
        const QString unset = QString::fromUtf8(row.unset) + u'\n' + line;
        const auto again = calculate(line + u'\n' + unset);
        auto fresh = std::make_shared<Calculator>();
        fresh->initialize();
        {
            std::lock_guard lock(fresh->engineLock());
            EXPECT_EQ(lastLine(again), lastLine(fresh->calculate(unset, std::make_shared<Context>())));
        }
        fresh->stop();
    }
}

// Edits one after another in a document long enough that the unchanged lines around each edit
// are taken up in stretches: before and after the edit, with variables written and read on
// both sides, aggregates and totals below it, and the last run's lists taken up again.
TEST_F(CalculatorTest, EditsInTurnReadAsInAFreshCalculator)
{
    const QStringList base = {
        QStringLiteral("# Costs"),
        QStringLiteral("rent = 1200"),
        QStringLiteral("food = 300"),
        QStringLiteral("rent + food"),
        QStringLiteral("2 kg + 300 g"),
        QStringLiteral("// a note"),
        QStringLiteral("12%"),
        QStringLiteral("sum"),
        QStringLiteral(""),
        QStringLiteral("4 * 5"),
        QStringLiteral("prev + 1"),
        QStringLiteral("rent / 2"),
        QStringLiteral("food = food + 50"),
        QStringLiteral("food"),
        QStringLiteral("3 m in cm"),
        QStringLiteral("avg"),
        QStringLiteral("total"),
        QStringLiteral("7"),
        QStringLiteral("8"),
        QStringLiteral("9"),
    };
    const auto replaced = [](QStringList lines, qsizetype at, const QString &line) {
        lines[at] = line;
        return lines;
    };
    const auto inserted = [](QStringList lines, qsizetype at, const QString &line) {
        lines.insert(at, line);
        return lines;
    };
    const auto removed = [](QStringList lines, qsizetype at) {
        lines.removeAt(at);
        return lines;
    };
    const auto moved = [](QStringList lines, qsizetype from, qsizetype to) {
        lines.move(from, to);
        return lines;
    };
    const QList<QStringList> edits = {
        base,
        replaced(base, 9, QStringLiteral("4 * 5 // same value")),
        replaced(base, 9, QStringLiteral("4 * 6")),
        replaced(base, 1, QStringLiteral("rent = 1300")),
        replaced(base, 0, QStringLiteral("# Costs, again")),
        replaced(base, base.size() - 1, QStringLiteral("10")),
        inserted(base, 3, QStringLiteral("50")),
        removed(base, 3),
        removed(base, 0),
        inserted(base, 0, QStringLiteral("food = 1")),
        moved(base, 17, 10),
        moved(base, 10, 17),
        replaced(base, 6, QStringLiteral("13%")),
        replaced(base, 4, QStringLiteral("2 kg + 300 m")),
        replaced(base, 12, QStringLiteral("food = food + 51")),
        replaced(base, 9, QStringLiteral("4.0 * 5")),
        base + QStringList{QStringLiteral("sum")},
        base,
        base,
    };
    for (qsizetype i = 0; i < edits.size(); ++i) {
        SCOPED_TRACE("edit " + std::to_string(i));
        const QString text = edits.at(i).join(QLatin1Char('\n'));
        EXPECT_EQ(describe(calculate(text)), describeFresh(text));
    }
}

// Edits one after another at the end of a document, each run resuming from the data the run
// before had above its line, which is kept as what the data after the last line holds otherwise:
// variables new, assigned again and gone, a total that comes and goes.
TEST_F(CalculatorTest, EditsAtTheEndReadAsInAFreshCalculator)
{
    QStringList base;
    for (int i = 0; i < 16; ++i)
        base << QStringLiteral("v%1 = %1 * 3").arg(i);
    base << QStringLiteral("rent = 1200") << QStringLiteral("rent + v3") << QStringLiteral("9");
    const QStringList lastLines = {
        QStringLiteral("9"),        QStringLiteral("x = 5"), QStringLiteral("x = 6"),
        QStringLiteral("rent = 5"), QStringLiteral("rent"),  QStringLiteral("v3 = 100"),
        QStringLiteral("v3 + x"),   QStringLiteral("5 kg"),  QStringLiteral("prev + 1"),
        QStringLiteral("sum"),      QStringLiteral(""),      QStringLiteral("9"),
    };
    for (const QString &last : lastLines) {
        for (const bool twoLines : {false, true}) {
            SCOPED_TRACE((last + (twoLines ? QStringLiteral(" (and one below)") : QString())).toStdString());
            QStringList lines = base;
            lines.last() = last;
            if (twoLines)
                lines << QStringLiteral("x + rent");
            const QString text = lines.join(QLatin1Char('\n'));
            EXPECT_EQ(describe(calculate(text)), describeFresh(text));
        }
    }
}

// A change of the global context between two runs of one text reaches the lines that read it.
TEST_F(CalculatorTest, GlobalContextChangeReachesAnUnchangedText)
{
    const QString text = QStringLiteral("2 * 3\nspeed * 2\nspeed\nsum");
    {
        std::lock_guard lock(calculator->engineLock());
        calculator->context().setVariable(Value::fromInteger(5), QStringLiteral("speed"));
    }
    const auto first = calculate(text);
    ASSERT_EQ(first.lines.size(), 4);
    EXPECT_EQ(decimalOf(first.lines.at(1).value), QStringLiteral("10"));
    {
        std::lock_guard lock(calculator->engineLock());
        calculator->context().setVariable(Value::fromInteger(7), QStringLiteral("speed"));
    }
    const auto second = calculate(text);
    ASSERT_EQ(second.lines.size(), 4);
    EXPECT_EQ(decimalOf(second.lines.at(0).value), QStringLiteral("6"));
    EXPECT_EQ(decimalOf(second.lines.at(1).value), QStringLiteral("14"));
    EXPECT_EQ(decimalOf(second.lines.at(2).value), QStringLiteral("7"));
    EXPECT_EQ(decimalOf(second.lines.at(3).value), QStringLiteral("27"));
}

// A run takes up the data the last run had before the first line it calculated: only where
// nothing above that line changed, and the run starts from the same global context.
TEST_F(CalculatorTest, ARunTakesUpTheLastRunsDataOnlyWhereNothingAboveChanged)
{
    const auto setSpeed = [this](int speed) {
        std::lock_guard lock(calculator->engineLock());
        calculator->context().setVariable(Value::fromInteger(speed), QStringLiteral("speed"));
    };
    const struct {
        int speed;
        const char *text;
        const char *last;
    } runs[] = {
        {5, "a = speed\nb = 1\n3\n4\na + b", "6"},
        {5, "a = speed\nb = 1\n3\n5\na + b", "6"},
        // The global context changed: the data kept before line 4 holds the old speed.
        {7, "a = speed\nb = 1\n3\n6\na + b", "8"},
        {7, "a = speed\nb = 1\n3\n7\na + b", "8"},
        // A line above the one edited last changed.
        {7, "a = speed\nb = 2\n3\n7\na + b", "9"},
        {7, "a = speed\nb = 2\n3\n8\na + b", "9"},
        {7, "a = speed\nb = 2\n4\n8\na + b", "9"},
    };
    for (const auto &run : runs) {
        SCOPED_TRACE(run.text);
        setSpeed(run.speed);
        const auto result = calculate(QString::fromUtf8(run.text));
        ASSERT_EQ(result.lines.size(), 5);
        EXPECT_EQ(decimalOf(result.lines.at(4).value), QString::fromUtf8(run.last));
    }
}

// A line that reads the values above (sum) is calculated again when they change, also after lines
// came or went around it and the rest below the edit is the last run's.
TEST_F(CalculatorTest, ALineReadingTheValuesAboveIsCalculatedAfterLinesAroundItCameOrWent)
{
    const char *const texts[] = {
        "10%\n20%\nsum\n9",
        // The sum line is the first of those in between, whose number changed.
        "10%\n20%\nsum \n4\n9",
        "15%\n20%\nsum \n4\n9",
        "15%\n20%\nsum\n9",
        "12%\n20%\nsum\n9",
    };
    for (const char *text : texts) {
        SCOPED_TRACE(text);
        EXPECT_EQ(describe(calculate(QString::fromUtf8(text))), describeFresh(QString::fromUtf8(text)));
    }
}

TEST_F(CalculatorTest, FormatWithoutApplicableFormatterGivesNoStrings)
{
    Context context;
    const FormattedValue formatted = calculator->format(Value(), context);
    EXPECT_FALSE(formatted.regular());
    EXPECT_FALSE(formatted.shortForm());
}

TEST_F(CalculatorTest, ExpressionsThroughTheWholePipeline)
{
    struct Row {
        const char *line;
        const char *value;
    };
    const Row rows[] = {
        {"2 + 3 * 4", "14"},
        {"2 ^ 3 ^ 2", "64"},
        {"10 - 4 - 3", "3"},
        {"-5", "-5"},
        {"2 * -3", "-6"},
        {"2 - -3", "5"},
        {"+5", "5"},
        {"(2 + 3) * 4", "20"},
        {"((1))", "1"},
        {"2 (3)", "6"},
        {"(2)(3)", "6"},
        {"2 (3) (4)", "24"},
        {"10 / 0 + 1", "refused: division by zero"},
        {"1 << 100", "refused: operands that do not combine"},
        {"0x10 + 1", "17"},
        {"1.5e3", "1500"},
        {"7 mod 3", "1"},
        {"6 & 3", "2"},
        {"6 | 3", "7"},
        {"6 xor 3", "5"},
        // Several groups, products and signed arguments in one line.
        {"(1 + 2) * (3 + 4) - (5)", "16"},
        {"2 (3) + 4 (5) (6)", "126"},
        {"abs -2 + abs -3 * 2 + root 3 -27", "5"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.line);
        const auto result = calculate(QString::fromLatin1(row.line));
        ASSERT_EQ(result.lines.size(), 1);
        EXPECT_EQ(decimalOf(result.lines.at(0).value), row.value);
        EXPECT_EQ(result.lines.at(0).formattedString.compoundString(), QString::fromLatin1(row.line));
    }
    // A long line follows the same rules as a short one, however many groups and operators.
    QStringList terms;
    for (int i = 0; i < 200; ++i)
        terms << QStringLiteral("(2*3 - 4/5)^2 - abs -3 * 2 (3) + 10 mod 4");
    const QString longLine = terms.join(QStringLiteral(" + "));
    const auto longResult = calculate(longLine);
    EXPECT_EQ(decimalOf(longResult.lines.at(0).value), "2208");
    EXPECT_EQ(longResult.lines.at(0).formattedString.compoundString(), longLine);
    for (const char *line : {")(", "(1 + 2", "1 + 2)"}) {
        SCOPED_TRACE(line);
        const auto result = calculate(QString::fromLatin1(line));
        EXPECT_TRUE(result.lines.at(0).value.hasAttribute(keys::error));
    }
    // Pasted lines of deeply nested brackets end quickly as an error instead of recursing on.
    const QString deep = QString(5000, QLatin1Char('(')) + QLatin1Char('1') + QString(5000, QLatin1Char(')'));
    EXPECT_TRUE(calculate(deep).lines.at(0).value.hasAttribute(keys::error));
    const QString fine = QString(100, QLatin1Char('(')) + QLatin1Char('1') + QString(100, QLatin1Char(')'));
    EXPECT_EQ(decimalOf(calculate(fine).lines.at(0).value), "1");

    const auto emptyBrackets = calculate(QStringLiteral("()"));
    EXPECT_TRUE(emptyBrackets.lines.at(0).value.isEmpty());
    EXPECT_EQ(emptyBrackets.lines.at(0).formattedString.compoundString(), "()");
}

TEST_F(CalculatorTest, StopMarksTheCalculatorRetired)
{
    EXPECT_FALSE(calculator->isStopped());
    calculator->stop();
    EXPECT_TRUE(calculator->isStopped());
}

// The engine-wide lock is the calculator's and re-entrant: a writer of the global context may
// run inside a document run on the same thread, while other threads wait.
TEST_F(CalculatorTest, EngineLockIsReentrant)
{
    std::lock_guard outer(calculator->engineLock());
    std::lock_guard inner(calculator->engineLock());
    bool otherThreadGotLock = true;
    std::thread([&] { otherThreadGotLock = calculator->engineLock().try_lock(); }).join();
    EXPECT_FALSE(otherThreadGotLock);
}

// Lines on screen far ahead of a run are calculated ahead of it only where they then read what they
// will read once the run is there: never past a line that may change what they read (an assignment,
// or a call of a script's function, whatever its capitals) until the run has passed it, never once a
// script's function may be called by a line that does not name it, and each as the run finds it.
TEST_F(CalculatorTest, LinesFarAheadOfARunAreForeseenOnlyWhereNothingBetweenCanWriteTheirData)
{
    // A script's function that writes a variable as it is called.
    class Setter final : public Function {
    public:
        Setter(const QString &id, const QString &phrase) : Function(id, {phrase}) {}
        std::optional<Value> evaluate(const QList<Value> &arguments, Context &context) override
        {
            if (arguments.isEmpty())
                return std::nullopt;
            context.setVariable(arguments.first(), QStringLiteral("x"));
            return arguments.first();
        }
    };
    class Watching final : public CancelableOperation {
    public:
        bool isCanceled() const override { return false; }
        LineSpan linesWantedEarly() const override { return {900, 910}; }
        void linesForeseen(LineSpan wanted, const QList<SharedCalculatorResult> &lines,
                           qsizetype) const override
        {
            for (qsizetype i = 0; i < lines.size(); ++i)
                foreseen.insert(wanted.first + i, lines.at(i)->formattedValue.regular().value_or(QString()));
        }
        mutable QMap<qsizetype, QString> foreseen;
    };
    const struct {
        const char *name;
        const char *line500;
        // The script's function, when there is one: its identifier and its phrase.
        const char *function;
        const char *phrase;
        bool foreseen;
    } rows[] = {
        {"nothing between writes", "x + 500", nullptr, nullptr, true},
        {"a line between assigns", "x = 7", nullptr, nullptr, true},
        {"a script's function that no line between calls", "x + 500", "bump", "bump", true},
        {"a script's function between writes", "bump 9", "bump", "bump", true},
        {"a script's function between, in capitals", "BUMP 9", "bump", "bump", true},
        {"a script's function that took a built-in function's identifier", "x + 500", "abs", "bump", false},
        {"a script's function whose word is not plain letters", "x + 500", "bump", "b\u00FCmp", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        calculator = std::make_shared<Calculator>();
        calculator->initialize();
        if (row.function)
            calculator->addScriptFunction(
                std::make_shared<Setter>(QString::fromLatin1(row.function), QString::fromUtf8(row.phrase)));
        QStringList lines{QStringLiteral("x = 5")};
        for (int i = 1; i < 1000; ++i)
            lines.append(i == 500 ? QString::fromLatin1(row.line500) : QStringLiteral("x + %1").arg(i));
        Watching watching;
        Calculator::MultilineResult result;
        {
            std::lock_guard lock(calculator->engineLock());
            result = calculator->calculate(lines.join(u'\n'), std::make_shared<Context>(), watching);
        }
        EXPECT_EQ(!watching.foreseen.isEmpty(), row.foreseen);
        for (auto it = watching.foreseen.cbegin(); it != watching.foreseen.cend(); ++it)
            EXPECT_EQ(it.value(), result.lines.at(it.key()).formattedValue.regular().value_or(QString()))
                << "line " << it.key();
    }
}
