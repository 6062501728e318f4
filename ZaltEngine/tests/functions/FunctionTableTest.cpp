// The function manager and the calculator's table of built-in functions.
#include "FunctionsFixture.h"

#include "Core/Localizer.h"

#include <QSet>

using namespace zalt;
using namespace zalttest;

namespace {

// Gives its identifier back as the error text, so a test sees which function answered.
class NamedFunction final : public Function {
public:
    using Function::Function;
    // Every argument and the context are ignored. The error text carries the identifier, and
    // `answer()` reads it back, so a test can see which registered object a call reached.
    std::optional<Value> evaluate(const QList<Value> &, Context &) override { return Value::fromError(id()); }
};

// Shared ownership lets a test keep the pointer it passes to `add`, as `replacement` does, and
// compare it with what `evaluators()` holds afterwards.
std::shared_ptr<Function> named(const char *id, QStringList phrases)
{
    return std::make_shared<NamedFunction>(QString::fromLatin1(id), std::move(phrases));
}

// The identifiers the phrase detector finds in `line`, in line order.
QStringList detected(const FunctionManager &manager, const QString &line)
{
    // An empty list means no phrase matched. For example, "sinus" yields nothing, so "sin" is only
    // found as a whole word.
    QStringList ids;
    for (const PhraseMatch<QString> &match : manager.phraseDetector().detect(line))
        ids.append(match.object);
    return ids;
}

class FunctionTableTest : public FunctionsFixture {};

TEST_F(FunctionTableTest, HoldsTheBuiltInFunctions)
{
    // The table is keyed by identifier, and these are the keys the calculator registers at
    // startup.
    const QHash<QString, std::shared_ptr<Function>> &functions = calc().functionManager().evaluators();
    const QStringList ids{"sqrt",     "root",         "cbrt",     "abs",  "log",    "ln",
                          "fact",     "sin",          "cos",      "tan",  "arcsin", "arccos",
                          "arctan",   "sinh",         "cosh",     "tanh", "round",  "ceil",
                          "floor",    "sum",          "avg",      "prev", "today",  "yesterday",
                          "tomorrow", "fromunixtime", "local_tz", "gmt",  "time"};
    // This pins the literal at 29 entries. The set comparison that follows ignores the hash's
    // iteration order.
    EXPECT_EQ(ids.size(), 29);
    EXPECT_EQ(QSet<QString>(functions.keyBegin(), functions.keyEnd()),
              QSet<QString>(ids.cbegin(), ids.cend()));
    // A key must equal its function's own `id()`, so a lookup by key and a result that reports
    // `id()` always agree.
    for (auto it = functions.cbegin(); it != functions.cend(); ++it)
        EXPECT_EQ(it.value()->id(), it.key());

    // Every identifier a phrase yields can be evaluated.
    const QHash<QString, QString> phrases = calc().functionManager().phraseDetector().phrases();
    // `phrases()` maps each phrase to an identifier. Streaming the phrase makes a failure name the
    // phrase that points nowhere.
    for (auto it = phrases.cbegin(); it != phrases.cend(); ++it)
        EXPECT_TRUE(functions.contains(it.value())) << it.key().toStdString();

    // 5! = 120 through the calculator's table. An unknown identifier gives no value at all, not an
    // error value.
    EXPECT_TRUE(hasNumber(call("fact", {number("5")}), dec("120")));
    EXPECT_FALSE(call("no_such_function", {number("5")}).has_value());
}

// The words a user types, found in a line as the function-name extractor reads it.
TEST_F(FunctionTableTest, PhrasesCallTheirFunctions)
{
    // Matching ignores case ("SQRT", "Total"). Several functions in one line come back in the
    // order they appear, as in "log 2 8 + ln 3" → log, ln.
    const struct {
        QString line;
        QStringList ids;
    } rows[] = {
        {"sqrt 16", {"sqrt"}},
        {"square root 16", {"sqrt"}},
        {"SQRT 16", {"sqrt"}},
        {"root 3 27", {"root"}},
        {"cube root 27", {"cbrt"}},
        {"cbrt 27", {"cbrt"}},
        {"log 2 8 + ln 3", {"log", "ln"}},
        {"abs -2 fact 3", {"abs", "fact"}},
        {"sin 30 cos 60 tan 45", {"sin", "cos", "tan"}},
        {"arcsin 1 arccos 0 arctan 1", {"arcsin", "arccos", "arctan"}},
        {"sinh 1 cosh 1 tanh 1", {"sinh", "cosh", "tanh"}},
        {"round 2.5 ceil 2.1 floor 2.9", {"round", "ceil", "floor"}},
        {"sum", {"sum"}},
        {"Total", {"sum"}},
        {"avg", {"avg"}},
        {"average", {"avg"}},
        {"mean", {"avg"}},
        {"prev * 2", {"prev"}},
        {"previous", {"prev"}},
        {"sinus", {}},
    };
    const FunctionManager &manager = calc().functionManager();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line.toStdString());
        // The trace line above names the failing row, since every row shares this single
        // assertion.
        EXPECT_EQ(detected(manager, row.line), row.ids);
    }
}

TEST_F(FunctionTableTest, EveryTranslatedKeyResolves)
{
    // The "Base" localizer is read for "<key>.variants" in the "Operations" table. Each key
    // checked here must give a truthy result.
    const Localizer base(QStringLiteral("Base"));
    for (const char *key : {"sqrt", "cbrt", "sum", "avg", "prev"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(base.baseString(QString::fromLatin1(key) + QStringLiteral(".variants"),
                                    QStringLiteral("Operations")));
    }
    // The phrase order is compared exactly, including the √ sign as the last phrase.
    EXPECT_EQ(calc().functionManager().evaluators().value(QStringLiteral("sqrt"))->phrases(),
              (QStringList{"sqrt", "square root", "square root of", "\u221A"}));
    EXPECT_EQ(calc().functionManager().evaluators().value(QStringLiteral("root"))->phrases(),
              QStringList{"root"});
}

// A manager of its own, over a detector in full word mode as lines are read.
class FunctionManagerTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so `words` exists before `manager` is constructed
    // over it.
    StringRangeDetector words;
    FunctionManager manager{words};
    Context context;

    QString answer(const char *id)
    {
        // No result, or a result without an error string, becomes an empty `QString`. This is how
        // an unregistered identifier shows up as "".
        const std::optional<Value> result = manager.evaluate(QString::fromLatin1(id), {}, context);
        return result && result->string(keys::error) ? *result->string(keys::error) : QString();
    }
};

TEST_F(FunctionManagerTest, SameIdentifierReplacesTheFunctionAlsoForItsOldPhrases)
{
    manager.add(named("sqrt", {"sqrt", "square root"}));
    auto replacement = named("sqrt", {"sqrt"});
    // A second `add` with the same identifier replaces the first rather than adding a second
    // entry, hence the size of 1.
    manager.add(replacement);
    EXPECT_EQ(manager.evaluators().size(), 1);
    EXPECT_EQ(manager.evaluators().value(QStringLiteral("sqrt")), replacement);
    // "square root" still names "sqrt", which now is the replacement.
    EXPECT_EQ(detected(manager, QStringLiteral("square root 4")), QStringList{"sqrt"});
}

TEST_F(FunctionManagerTest, LaterRegistrationTakesOverAPhrase)
{
    manager.add(named("sin", {"sin"}));
    // The phrase "sin" now points to "sine", the later registration. The evaluator keyed "sin"
    // remains the first object.
    manager.add(named("sine", {"sin", "sine"}));
    EXPECT_EQ(detected(manager, QStringLiteral("sin 30")), QStringList{"sine"});
    // The identifier still reaches the first function.
    EXPECT_EQ(answer("sin"), QStringLiteral("sin"));
    EXPECT_EQ(answer("sine"), QStringLiteral("sine"));
    EXPECT_EQ(answer("cos"), QString());
    // This is the raw form of the empty answer on the line above: an unknown identifier gives
    // `nullopt`.
    EXPECT_FALSE(manager.evaluate(QStringLiteral("cos"), {}, context).has_value());
}

TEST_F(FunctionManagerTest, PhrasesAreNormalized)
{
    // Surrounding spaces are trimmed and inner runs collapsed before storage. Lookup then also
    // ignores case, as the "Cube  Root" line shows.
    manager.add(named("cbrt", {"  cube   root "}));
    EXPECT_TRUE(manager.phraseDetector().contains(QStringLiteral("cube root")));
    EXPECT_EQ(detected(manager, QStringLiteral("cube root 27")), QStringList{"cbrt"});
    EXPECT_EQ(detected(manager, QStringLiteral("Cube  Root 27")), QStringList{"cbrt"});
    EXPECT_EQ(manager.phraseDetector().maxWordsLookup(), 7);
}

TEST_F(FunctionManagerTest, ArgumentsAndContextReachTheFunction)
{
    // The recorder copies the arguments and keeps the context's address, then returns `nullopt`.
    // The test can thus check that the manager passes both through unchanged and returns no value.
    struct Recorder final : Function {
        using Function::Function;
        QList<Value> seen;
        Context *seenContext = nullptr;
        std::optional<Value> evaluate(const QList<Value> &arguments, Context &c) override
        {
            seen = arguments;
            seenContext = &c;
            return std::nullopt;
        }
    };
    // An empty phrase list registers the function by identifier only, so it can be evaluated but
    // never detected in a line.
    auto recorder = std::make_shared<Recorder>(QStringLiteral("rec"), QStringList{});
    manager.add(recorder);
    EXPECT_FALSE(manager.evaluate(QStringLiteral("rec"), {number("2"), number("8")}, context).has_value());
    ASSERT_EQ(recorder->seen.size(), 2);
    EXPECT_TRUE(hasNumber(recorder->seen.at(0), dec("2")));
    EXPECT_TRUE(hasNumber(recorder->seen.at(1), dec("8")));
    // Comparing addresses shows the function received the caller's own context, not a copy.
    EXPECT_EQ(recorder->seenContext, &context);
}

} // namespace
