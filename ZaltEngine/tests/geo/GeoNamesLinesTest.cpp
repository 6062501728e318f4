// Place names in lines: the parser's time-zone elements, errors and dependencies, and the whole
// road of "London time" from an error to London's time once the look-up has answered.
#include "GeoTestSupport.h"

#include "Places/GeoNamesManager.h"
#include "Reading/Refusal.h"

#include <gtest/gtest.h>

#include <mutex>

#include "../dates/DatesFixture.h"

using namespace zalt;
using namespace zalt::testing;
using namespace geotest;
using enginetest::MainLoop;

namespace {

// Records the global-context reports. A place's zone is written on a thread of the pool, which
// reports there while the test reads the reports on the main thread.
class RecordingCalculatorDelegate final : public CalculatorDelegate {
public:
    explicit RecordingCalculatorDelegate(MainLoop &loop) : m_loop(loop) {}
    void calculatorGlobalContextUpdated(Context &context) override
    {
        {
            const std::lock_guard lock(m_mutex);
            m_snapshots.append(context.data());
        }
        m_loop.notify();
    }
    void calculatorUpdated() override {}

    QList<Dictionary> snapshots() const
    {
        const std::lock_guard lock(m_mutex);
        return m_snapshots;
    }
    void clear()
    {
        const std::lock_guard lock(m_mutex);
        m_snapshots.clear();
    }

private:
    MainLoop &m_loop;
    mutable std::mutex m_mutex;
    QList<Dictionary> m_snapshots;
};

class PlaceNameLines : public DatesTest {
protected:
    void SetUp() override
    {
        enginetest::coreApplication();
        server = startFakeGeoNames(loop);
        DatesTest::SetUp();
        calculator().geoNamesManager().service()->setOnReplyHandled([this] { loop.notify(); });
        delegate = std::make_shared<RecordingCalculatorDelegate>(loop);
        calculator().setDelegate(delegate);
    }

    ZaltEngineOptions options() override
    {
        ZaltEngineOptions options = optionsAt(server->url());
        options.clock = m_clock;
        return options;
    }

    void TearDown() override
    {
        finishLookUps(loop, calculator().geoNamesManager());
        DatesTest::TearDown();
        enginetest::MainLoop::drain();
    }

    // The whole text in a new context, as the worker runs it.
    Calculator::MultilineResult run(const QString &text)
    {
        std::lock_guard lock(calculator().engineLock());
        return calculator().calculate(text, std::make_shared<Context>());
    }

    void setZone(const QString &place, const QString &identifier)
    {
        Context &global = calculator().context();
        global.syncUpdate([&] { global.setValue(Context::geoNamePrefix + place, identifier); });
        delegate->clear();
    }

    // The text under `key`, or "<none>".
    static QString textUnder(const Dictionary &dictionary, const QString &key)
    {
        const IsEquatable value = dictionary.value(key);
        return value.string() ? *value.string() : QStringLiteral("<none>");
    }

    // The displayed result, with the narrow space ICU writes before "AM" and "PM" made plain.
    static QString shown(const Calculator::Result &line)
    {
        return line.formattedValue.regular().value_or(QString()).replace(QChar(0x202F), u' ');
    }

    static QString piecesOf(const Calculator::Result &line)
    {
        QStringList pieces;
        line.formattedString.enumerate([&](QStringView text, const std::optional<QString> &type, TextRange) {
            pieces.append(u'[' + text.toString() + u'|' + type.value_or(QStringLiteral("-")) + u']');
        });
        return pieces.join(QString());
    }

    MainLoop loop;
    std::unique_ptr<LocalHttpServer> server;
    std::shared_ptr<RecordingCalculatorDelegate> delegate;
};

} // namespace

TEST_F(PlaceNameLines, UnknownPlaceRefusesTheLine)
{
    const Calculator::Result line = calculate(QStringLiteral("Paris time"));
    EXPECT_EQ(line.value, refused(Refusal::UnknownPlace, {u"Paris"}));
    EXPECT_EQ(shown(line), QString());
    // The line keeps its pieces; the place stays plain text.
    EXPECT_EQ(piecesOf(line), QStringLiteral("[Paris |-][time|fn]"));
    // It depends on the place's key with the empty text: never taken from the result cache while
    // the place is unknown, and changed once its zone arrives.
    ASSERT_TRUE(line.dependencies.contains(QStringLiteral("geo_nameParis")));
    EXPECT_EQ(textUnder(line.dependencies, QStringLiteral("geo_nameParis")), QString());
}

TEST_F(PlaceNameLines, KnownPlacesBecomeTimeZones)
{
    setZone(QStringLiteral("London"), QStringLiteral("Europe/London"));
    setZone(QStringLiteral("New York"), QStringLiteral("America/New_York"));
    // Saturday 28 March 2026, 09:00 in Berlin is 08:00 in London and 04:00 in New York.
    const struct {
        const char *line;
        const char *shown;
        const char *pieces;
    } rows[] = {
        {"London time", "8:00 AM", "[London |unit][time|fn]"},
        {"time in London", "8:00 AM", "[time|fn][ |-][in|oprtr][ London|unit]"},
        {"New York time", "4:00 AM", "[New York |unit][time|fn]"},
        {"10:00 in New York", "5:00 AM", "[10:00|num][ |-][in|oprtr][ New York|unit]"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const Calculator::Result line = calculate(QString::fromUtf8(row.line));
        EXPECT_EQ(shown(line), QString::fromUtf8(row.shown));
        EXPECT_EQ(piecesOf(line), QString::fromUtf8(row.pieces));
        EXPECT_FALSE(line.value.hasAttribute(keys::error));
    }
    // The place is the text trimmed, case and inner space kept.
    const Calculator::Result line = calculate(QStringLiteral("10:00 in New York"));
    EXPECT_EQ(textUnder(line.dependencies, QStringLiteral("geo_nameNew York")),
              QStringLiteral("America/New_York"));
}

// A place or zone directly before or after a time that the line converts is the time's zone: the
// time is converted from there, never from the local zone nor shown unconverted. While the place
// is unknown the line shows nothing.
TEST_F(PlaceNameLines, APlaceBesideAConvertedTimeIsItsZone)
{
    setZone(QStringLiteral("Tokyo"), QStringLiteral("Asia/Tokyo"));
    for (const char *line : {"3pm London in Tokyo", "London 3pm in Tokyo"}) {
        SCOPED_TRACE(line);
        const Calculator::Result result = calculate(QString::fromUtf8(line));
        EXPECT_EQ(shown(result), QString());
        EXPECT_EQ(textUnder(result.dependencies, QStringLiteral("geo_nameLondon")), QString());
    }

    setZone(QStringLiteral("London"), QStringLiteral("Europe/London"));
    setZone(QStringLiteral("New York"), QStringLiteral("America/New_York"));
    // London is on GMT, Tokyo 9 hours ahead, New York 4 hours behind in late March; the clock is
    // Berlin's.
    const struct {
        const char *line;
        const char *shown;
    } rows[] = {
        {"3pm London in Tokyo", "3/29/26, 12:00 AM"},
        {"London 3pm in Tokyo", "3/29/26, 12:00 AM"},
        {"London 10:30 in New York", "6:30 AM"},
        {"9am New York in London", "1:00 PM"},
        {"London 3pm in PST", "8:00 AM"},
        {"PST 3pm in London", "10:00 PM"}, // the zone of Los Angeles, on summer time
        // Without a place beside it a time is the local one; without a conversion the time is
        // shown as written; a label is no place.
        {"3pm in Tokyo", "11:00 PM"},
        {"3pm London", "3:00 PM"},
        {"Meeting: 3pm in Tokyo", "11:00 PM"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.line);
        const Calculator::Result line = calculate(QString::fromUtf8(row.line));
        EXPECT_EQ(shown(line), QString::fromUtf8(row.shown));
    }
}

TEST_F(PlaceNameLines, EveryPlaceOfALineIsAskedFor)
{
    // Both places are unknown: both are asked for at once, and the first is named.
    Calculator::Result line = calculate(QStringLiteral("London time in Paris"));
    EXPECT_EQ(line.value, refused(Refusal::UnknownPlace, {u"London"}));
    EXPECT_EQ(textUnder(line.dependencies, QStringLiteral("geo_nameParis")), QString());
    EXPECT_EQ(textUnder(line.dependencies, QStringLiteral("geo_nameLondon")), QString());

    // The one found is not named: the reason names a place that was looked up and not found.
    setZone(QStringLiteral("London"), QStringLiteral("Europe/London"));
    line = calculate(QStringLiteral("London time in Paris"));
    EXPECT_EQ(line.value, refused(Refusal::UnknownPlace, {u"Paris"}));
    EXPECT_EQ(textUnder(line.dependencies, QStringLiteral("geo_nameParis")), QString());

    setZone(QStringLiteral("Paris"), QStringLiteral("Europe/Paris"));
    line = calculate(QStringLiteral("London time in Paris"));
    EXPECT_EQ(shown(line), QStringLiteral("9:00 AM"));
}

TEST_F(PlaceNameLines, AnIdentifierThePlatformDoesNotKnowIsAnUnknownPlace)
{
    for (const QString &identifier : {QStringLiteral("Mars/Olympus_Mons"), QString()}) {
        SCOPED_TRACE(identifier.toStdString());
        setZone(QStringLiteral("Olympus"), identifier);
        const Calculator::Result line = calculate(QStringLiteral("Olympus time"));
        EXPECT_EQ(line.value, refused(Refusal::UnknownPlace, {u"Olympus"}))
            << line.value.description().toStdString() << piecesOf(line).toStdString();
        EXPECT_EQ(shown(line), QString());
    }
}

TEST_F(PlaceNameLines, LondonTimeShowsOnceTheLookUpHasAnswered)
{
    calculator().setExtraFunctionalityInitialized(true);
    const Calculator::MultilineResult first = run(QStringLiteral("London time"));
    ASSERT_EQ(first.lines.size(), 1);
    EXPECT_EQ(shown(first.lines.at(0)), QString());
    EXPECT_TRUE(first.lines.at(0).value.hasAttribute(keys::error));

    // The look-up answers on the main thread; the write takes the engine-wide lock on a thread
    // of the pool and tells the delegate once.
    ASSERT_TRUE(loop.runUntil([&] { return !delegate->snapshots().isEmpty(); }));
    waitMilliseconds(loop, 100);
    ASSERT_EQ(delegate->snapshots().size(), 1);
    EXPECT_EQ(textUnder(delegate->snapshots().at(0), QStringLiteral("geo_nameLondon")),
              QStringLiteral("Europe/London"));
    EXPECT_TRUE(calculator().context().updates().contains(QStringLiteral("geo_nameLondon")));
    // The owner of the first result sees that it depends on the change ...
    EXPECT_TRUE(calculator().context().hasUpdatesFor(first.context->dependencies()));

    // ... and calculates again: London's time under the fixed clock.
    const Calculator::MultilineResult second = run(QStringLiteral("London time"));
    ASSERT_EQ(second.lines.size(), 1);
    EXPECT_EQ(shown(second.lines.at(0)), QStringLiteral("8:00 AM"));
    EXPECT_EQ(piecesOf(second.lines.at(0)), QStringLiteral("[London |unit][time|fn]"));
    EXPECT_EQ(pathsOf(*server), QStringList({"/searchJSON", "/timezoneJSON"}));

    // Known now: no further look-up.
    run(QStringLiteral("London time\ntime in London\n"));
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    EXPECT_EQ(server->totalRequests(), 2);
    EXPECT_EQ(delegate->snapshots().size(), 1);
}

TEST_F(PlaceNameLines, PlacesOfADocumentAreSentAsWritten)
{
    calculator().setExtraFunctionalityInitialized(true);
    // One run, one batch: every unknown place of the document is looked up. A place typed with a
    // combining accent is sent in its composed form, the one its key is kept in.
    run(QStringLiteral("O'Brien's time\nZu\u0308rich time\n10:00 in S\u00e3o Paulo\n\u6771\u4eac time\n"));
    ASSERT_TRUE(loop.runUntil([&] { return server->totalRequests() == 4; }));
    QStringList sent;
    for (const Request &request : requestsOf(*server))
        sent.append(request.parameter(QStringLiteral("q")).value_or(QString()));
    sent.sort();
    QStringList expected{QStringLiteral("O'Brien's"), QStringLiteral("Z\u00fcrich"),
                         QStringLiteral("S\u00e3o Paulo"), QStringLiteral("\u6771\u4eac")};
    expected.sort();
    EXPECT_EQ(sent, expected);
}

TEST_F(PlaceNameLines, TypingAPlaceLooksUpOnlyWhatStandsWhenTypingPauses)
{
    calculator().setExtraFunctionalityInitialized(true);
    for (const char *text : {"P time", "Pa time", "Par time", "Pari time", "Paris time"})
        run(QString::fromLatin1(text));
    ASSERT_TRUE(loop.runUntil([&] { return !delegate->snapshots().isEmpty(); }));
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    ASSERT_EQ(server->totalRequests(), 2);
    EXPECT_EQ(requestsOf(*server).at(0).parameter(QStringLiteral("q")), QStringLiteral("Paris"));
    EXPECT_EQ(shown(run(QStringLiteral("Paris time")).lines.at(0)), QStringLiteral("9:00 AM"));
}

TEST_F(PlaceNameLines, AFailedLookUpIsTriedAgainAndTheLineShowsTheAnswer)
{
    // One start without a network: the service cannot be reached for the first request.
    bool down = true;
    server->respond = [&down](const QUrl &target) -> std::optional<Reply> {
        if (std::exchange(down, false))
            return Reply{503, {}};
        return fakeGeoNames(target);
    };
    calculator().geoNamesManager().setRetryDelays(std::chrono::milliseconds(50),
                                                  std::chrono::milliseconds(100));
    calculator().setExtraFunctionalityInitialized(true);
    LogCapture log("zalt.engine");
    const Calculator::MultilineResult first = run(QStringLiteral("London time"));
    EXPECT_TRUE(first.lines.at(0).value.hasAttribute(keys::error));

    // The owner is told when the answer comes, and the line shows London's time.
    ASSERT_TRUE(loop.runUntil([&] { return !delegate->snapshots().isEmpty(); }));
    EXPECT_EQ(log.lines().filter(QStringLiteral("Request failed with error:")).size(), 1);
    EXPECT_EQ(pathsOf(*server), QStringList({"/searchJSON", "/searchJSON", "/timezoneJSON"}));
    EXPECT_TRUE(calculator().context().hasUpdatesFor(first.context->dependencies()));
    EXPECT_EQ(shown(run(QStringLiteral("London time")).lines.at(0)), QStringLiteral("8:00 AM"));
}

TEST_F(PlaceNameLines, NothingIsLookedUpWhileExtraFunctionalityIsOff)
{
    EXPECT_TRUE(run(QStringLiteral("London time")).lines.at(0).value.hasAttribute(keys::error));
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    EXPECT_TRUE((server->totalRequests() == 0));
    EXPECT_TRUE(delegate->snapshots().isEmpty());
}

TEST_F(PlaceNameLines, RetiredCalculatorSendsNothingMore)
{
    calculator().setExtraFunctionalityInitialized(true);
    run(QStringLiteral("London time"));
    calculator().stop();
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    EXPECT_TRUE((server->totalRequests() == 0));
}
