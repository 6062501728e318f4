// Completion hints: filing by prefix and weight, the default hints, and how the engine object
// hands them out.
#include "ZaltEngine/QuickTypeEngine.h"

#include "EngineTestSupport.h"

#include "Currency/CurrencyCodes.h"
#include "Interface/DefaultQuickTypeEngine.h"
#include "ZaltEngine/ZaltEngine.h"

#include <QSet>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace zalt;
using namespace enginetest;

namespace {

// "USD:10 UZS:0 ..." for the hints of `typed`.
QString hints(const QuickTypeEngine &engine, const QString &typed)
{
    // Each hint becomes string:weight, in the order hintsFor returns them, joined by single
    // spaces; an empty list gives an empty QString, which is what the no-match expectations
    // compare against.
    QStringList shown;
    for (const QuickTypeHint &hint : engine.hintsFor({typed}))
        shown.append(hint.string + u':' + QString::number(hint.weight));
    return shown.join(u' ');
}

} // namespace

// Five codes under the prefix U are filed at weight 0, then USD is filed again at 10 and at -1.
// The expected orders show that typed text matches whatever its letter case, and that an empty
// string lists every hint.
TEST(QuickTypeEngineTest, HintsAreFiledUnderEveryPrefixHeaviestFirst)
{
    QuickTypeEngine engine;
    for (const char *code : {"UAH", "UGX", "USD", "UYU", "UZS"})
        engine.registerHint({QString::fromLatin1(code), 0});
    // Equal weights land where the binary search meets an equal entry, not at either end of
    // their run: UYU went in at the middle (before UGX), UZS before UYU.
    EXPECT_EQ(hints(engine, QStringLiteral("u")), QStringLiteral("USD:0 UZS:0 UYU:0 UGX:0 UAH:0"));
    // Filing a word again moves it under every key to the place of its new weight.
    engine.registerHint({QStringLiteral("USD"), 10});
    // At 10, USD heads the list, and the other four keep the order they got when they were all
    // filed at weight 0.
    EXPECT_EQ(hints(engine, QStringLiteral("u")), QStringLiteral("USD:10 UZS:0 UYU:0 UGX:0 UAH:0"));
    EXPECT_EQ(hints(engine, QStringLiteral("us")), QStringLiteral("USD:10"));
    EXPECT_EQ(hints(engine, QStringLiteral("usd")), QStringLiteral("USD:10"));
    EXPECT_EQ(hints(engine, QStringLiteral("USD")), QStringLiteral("USD:10"));
    // Empty typed text matches every filed word: here the same five that are under u.
    EXPECT_EQ(hints(engine, QString()), QStringLiteral("USD:10 UZS:0 UYU:0 UGX:0 UAH:0"));
    engine.registerHint({QStringLiteral("USD"), -1});
    // Weight -1 sorts below 0, so USD drops from first to last; negative weights are ordered like
    // any other.
    EXPECT_EQ(hints(engine, QStringLiteral("u")), QStringLiteral("UZS:0 UYU:0 UGX:0 UAH:0 USD:-1"));

    // Typed text is taken as it is.
    EXPECT_EQ(hints(engine, QStringLiteral(" u")), QString());
    // usdx runs past the end of USD, so no key matches and the helper returns an empty string.
    EXPECT_EQ(hints(engine, QStringLiteral("usdx")), QString());
    EXPECT_EQ(hints(engine, QStringLiteral("1")), QString());
}

// in, INR and In are kept as three separate hints. Typed in or IN reaches all three by weight (20,
// 5, 0), while inr reaches only INR, because in and In are shorter than what was typed.
TEST(QuickTypeEngineTest, LetterCaseMakesADifferentWord)
{
    QuickTypeEngine engine;
    engine.registerHint({QStringLiteral("in"), 20});
    engine.registerHint({QStringLiteral("INR"), 0});
    engine.registerHint({QStringLiteral("In"), 5});
    EXPECT_EQ(hints(engine, QStringLiteral("in")), QStringLiteral("in:20 In:5 INR:0"));
    EXPECT_EQ(hints(engine, QStringLiteral("IN")), QStringLiteral("in:20 In:5 INR:0"));
    EXPECT_EQ(hints(engine, QStringLiteral("inr")), QStringLiteral("INR:0"));
}

TEST(QuickTypeEngineTest, PrefixesAreCharactersAsTheUserSeesThem)
{
    QuickTypeEngine engine;
    // "é" written as "e" and a combining accent, and a flag made of two surrogate pairs.
    const QString cafe = QStringLiteral("cafe\u0301");
    // The flag is two regional indicators, each a surrogate pair: four UTF-16 units forming one
    // visible character.
    const QString flag = QString::fromUtf8("\U0001F1EF\U0001F1F5");
    engine.registerHint({cafe, 1});
    engine.registerHint({flag, 1});
    // caf ends on a character boundary, just before the accented e, so it is a prefix of the word.
    EXPECT_EQ(engine.hintsFor({QStringLiteral("caf")}).size(), 1);
    EXPECT_EQ(engine.hintsFor({cafe}).size(), 1);
    // Half a character is no prefix.
    EXPECT_TRUE(engine.hintsFor({QStringLiteral("cafe")}).isEmpty());
    // left(1) is a lone high surrogate and left(2) is only the first regional indicator; neither
    // ends on the flag's boundary, so neither matches.
    EXPECT_TRUE(engine.hintsFor({flag.left(1)}).isEmpty());
    EXPECT_TRUE(engine.hintsFor({flag.left(2)}).isEmpty());
    EXPECT_EQ(engine.hintsFor({flag}).size(), 1);
    // Empty typed text matches both words.
    EXPECT_EQ(engine.hintsFor({QString()}).size(), 2);
}

TEST(QuickTypeEngineTest, DefaultHints)
{
    const std::shared_ptr<QuickTypeEngine> engine = defaultQuickTypeEngine();
    // Empty typed text returns every default hint, so `all` is the whole set in weight order.
    const QList<QuickTypeHint> all = engine->hintsFor({QString()});
    // Every currency code, the conversion word and the 22 function names, each once.
    EXPECT_EQ(all.size(), currencyCodes().size() + 1 + 22);
    // Pinning the total at 201 means the currency list itself holds 178 codes; a change to that
    // list fails here.
    EXPECT_EQ(all.size(), 201);
    // The conversion word first, then the two most used currencies, then everything else.
    ASSERT_GE(all.size(), 3);
    EXPECT_EQ(all.at(0), (QuickTypeHint{QStringLiteral("in"), 20}));
    EXPECT_EQ(all.at(1), (QuickTypeHint{QStringLiteral("EUR"), 10}));
    EXPECT_EQ(all.at(2), (QuickTypeHint{QStringLiteral("USD"), 10}));
    // Each word is checked against those seen before it, which catches duplicates. Every hint
    // besides in, EUR and USD must weigh 0.
    QSet<QString> words;
    for (const QuickTypeHint &hint : all) {
        EXPECT_FALSE(words.contains(hint.string)) << hint.string.toStdString();
        words.insert(hint.string);
        if (hint.string != u"in" && hint.string != u"EUR" && hint.string != u"USD") {
            EXPECT_EQ(hint.weight, 0) << hint.string.toStdString();
        }
    }
    // Each currency code, and each of the 22 listed function names, must be among the hints.
    for (const QString &code : currencyCodes())
        EXPECT_TRUE(words.contains(code)) << code.toStdString();
    for (const char *word :
         {"sqrt", "abs",  "log",   "ln",   "sin",   "cos", "tg",  "ctg",  "arcsin", "arccos", "arctan",
          "sinh", "cosh", "round", "ceil", "floor", "sum", "avg", "prev", "today",  "time",   "GMT"}) {
        EXPECT_TRUE(words.contains(QString::fromLatin1(word))) << word;
    }

    // Words of equal weight follow the filing order shown in the first test, not the alphabet:
    // arctan comes before arccos, which comes before arcsin.
    const struct {
        const char *typed;
        const char *hints;
    } rows[] = {
        {"u", "USD:10 UZS:0 UYU:0 UGX:0 UAH:0"},
        {"in", "in:20 INR:0"},
        {"GMT", "GMT:0"},
        {"gmt", "GMT:0"},
        {"usd", "USD:10"},
        {"arc", "arctan:0 arccos:0 arcsin:0"},
        {"7", ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        EXPECT_EQ(hints(*engine, QString::fromLatin1(row.typed)), QString::fromLatin1(row.hints));
    }
    // Only the head of the list under e is pinned. The trailing space requires at least one more
    // hint after EUR.
    EXPECT_TRUE(hints(*engine, QStringLiteral("e")).startsWith(QStringLiteral("EUR:10 ")));
}

using QuickTypeFromEngineTest = EngineFixture;

// No worker has been built, so buildQuickTypeEngine calls back in neither mode, even after the
// pool and the main loop are drained.
TEST_F(QuickTypeFromEngineTest, NeverCalledBackWithoutAWorker)
{
    int calls = 0;
    engine->buildQuickTypeEngine(true, [&](const std::shared_ptr<QuickTypeEngine> &) { ++calls; });
    engine->buildQuickTypeEngine(false, [&](const std::shared_ptr<QuickTypeEngine> &) { ++calls; });
    // Waiting on the pool and draining the main loop gives any queued background callback a chance
    // to run before the count is checked.
    QThreadPool::globalInstance()->waitForDone();
    MainLoop::drain();
    EXPECT_EQ(calls, 0);
}

TEST_F(QuickTypeFromEngineTest, OnTheCallingThreadOrLaterOnTheMainThread)
{
    engine->buildZaltWorker(true, std::nullopt);
    std::shared_ptr<QuickTypeEngine> direct;
    // With true, the callback runs before buildQuickTypeEngine returns, so `direct` is already set
    // on the next line.
    engine->buildQuickTypeEngine(true,
                                 [&](const std::shared_ptr<QuickTypeEngine> &hints) { direct = hints; });
    ASSERT_TRUE(direct);
    EXPECT_EQ(hints(*direct, QStringLiteral("usd")), QStringLiteral("USD:10"));

    std::shared_ptr<QuickTypeEngine> background;
    bool onMain = false;
    engine->buildQuickTypeEngine(false, [&](const std::shared_ptr<QuickTypeEngine> &hints) {
        background = hints;
        onMain = onMainThread();
        loop.notify();
    });
    // With false, nothing has been handed over yet when the call returns.
    EXPECT_FALSE(background);
    ASSERT_TRUE(loop.runUntil([&] { return background != nullptr; }));
    EXPECT_TRUE(onMain);
    // Both modes produce engines with identical hint lists.
    EXPECT_EQ(background->hintsFor({QString()}), direct->hintsFor({QString()}));
}

TEST_F(QuickTypeFromEngineTest, NotHandedOutOnceTheEngineIsGone)
{
    engine->buildZaltWorker(true, std::nullopt);
    int calls = 0;
    engine->buildQuickTypeEngine(false, [&](const std::shared_ptr<QuickTypeEngine> &) { ++calls; });
    // The engine is dropped while its background build is still pending. The result must not be
    // handed out afterwards, even once the pool finishes and the main loop drains.
    engine.reset();
    QThreadPool::globalInstance()->waitForDone();
    MainLoop::drain();
    EXPECT_EQ(calls, 0);
}
