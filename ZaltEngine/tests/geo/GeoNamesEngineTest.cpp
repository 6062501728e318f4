// Place names through the engine object: after activation, a line with an unknown place is looked
// up in the background, the delegate hears of the change on the main thread, and the owner of the
// shown result calculates again.
#include "GeoTestSupport.h"

#include "Calculator/Calculator.h"
#include "Interface/ZaltEngineAccess.h"
#include "Places/GeoNamesManager.h"
#include "Platform/HttpClient.h"
#include "support/TempFolder.h"

#include <QSettings>
#include <QThreadPool>

#include <gtest/gtest.h>

using namespace zalt;
using namespace geotest;
using namespace enginetest;

namespace {

class GeoNamesEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coreApplication();
        server = startFakeGeoNames(loop);
        engine = std::make_unique<ZaltEngine>(optionsAt(server->url()));
        delegate = std::make_shared<RecordingDelegate>(loop);
        engine->setDelegate(delegate);
        engine->buildZaltWorker(false, std::nullopt);
        ASSERT_TRUE(loop.runUntil([&] { return delegate->count(QStringLiteral("completed")) == 1; }));
        manager = ZaltEngineAccess::calculator(*engine)->geoNamesManager().shared_from_this();
        manager->service()->setOnReplyHandled([this] { loop.notify(); });
        delegate->events.clear();
    }

    void TearDown() override
    {
        if (manager)
            finishLookUps(loop, *manager);
        engine.reset();
        QThreadPool::globalInstance()->waitForDone();
        MainLoop::drain();
    }

    ZaltEngine::Answer calculate(const QString &text)
    {
        std::optional<ZaltEngine::Answer> delivered;
        engine->calculate(text, Context(), [&](const ZaltEngine::Answer &result) {
            delivered = result;
            loop.notify();
        });
        EXPECT_TRUE(loop.runUntil([&] { return delivered.has_value(); }));
        return delivered.value_or(ZaltEngine::Answer{});
    }

    MainLoop loop;
    std::unique_ptr<LocalHttpServer> server;
    std::shared_ptr<GeoNamesManager> manager;
    std::unique_ptr<ZaltEngine> engine;
    std::shared_ptr<RecordingDelegate> delegate;
};

QString shown(const ZaltEngine::Answer &result)
{
    return result.lines.isEmpty() ? QString()
                                  : result.lines.at(0).formattedResult.regular().value_or(QString());
}

} // namespace

TEST_F(GeoNamesEngineTest, ResolvedPlaceReachesTheDelegateAndTheNextResult)
{
    engine->activateExtraFunctionality();
    const ZaltEngine::Answer first = calculate(QStringLiteral("London time"));
    EXPECT_EQ(shown(first), QString());

    ASSERT_TRUE(loop.runUntil([&] { return delegate->count(QStringLiteral("context")) == 1; }));
    EXPECT_FALSE(delegate->calledOffMainThread);
    const ContextPtr &global = delegate->contexts.last();
    EXPECT_EQ(global->geoName(QStringLiteral("London")), QStringLiteral("Europe/London"));
    // What an owner of the first result checks before calculating again.
    EXPECT_TRUE(global->hasUpdatesFor(first.context->dependencies()));

    const ZaltEngine::Answer second = calculate(QStringLiteral("London time"));
    EXPECT_FALSE(shown(second).isEmpty());
    ASSERT_EQ(second.lines.size(), 1);
    EXPECT_EQ(second.lines.at(0).attributedText.elementAt(0).text(), QStringLiteral("London "));
    EXPECT_EQ(second.lines.at(0).attributedText.elementAt(0).type(), QStringLiteral("unit"));
    EXPECT_FALSE(global->hasUpdatesFor(second.context->dependencies()));
}

TEST_F(GeoNamesEngineTest, WithoutActivationNothingIsLookedUp)
{
    EXPECT_EQ(shown(calculate(QStringLiteral("London time"))), QString());
    waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
    EXPECT_TRUE((server->totalRequests() == 0));
    EXPECT_EQ(delegate->count(QStringLiteral("context")), 0);
}

// "none" in the settings turns the place-name service off like any other address: with the
// service's address on a local server, not one request reaches it, and the log says so once as
// news (not as a fault to mend).
TEST(GeoNamesTurnedOffTest, NoneInTheSettingsSendsNothing)
{
    coreApplication();
    MainLoop loop;
    const std::unique_ptr<LocalHttpServer> server = startFakeGeoNames(loop);
    const zalttest::TempFolder folder;
    for (const char *off : {"geoNamesUsernames", "geoNamesBaseUrl"}) {
        SCOPED_TRACE(off);
        QSettings settings(folder.filePath(QStringLiteral("%1.ini").arg(QLatin1String(off))),
                           QSettings::IniFormat);
        settings.setValue(GeoNamesSettings::baseUrlKey, server->url().toString());
        settings.setValue(GeoNamesSettings::usernamesKey, kAccount);
        settings.setValue(QLatin1String(off), QStringLiteral("none"));
        ZaltEngineOptions options = ZaltEngineOptions::fromSettings(settings);
        options.httpClient = std::make_shared<platform::HttpClient>();
        LogCapture log("zalt.engine");
        {
            ZaltEngine engine(options);
            engine.buildZaltWorker(true, std::nullopt);
            engine.activateExtraFunctionality();
            for (const QString &line : {QStringLiteral("10:00 in Tokyo"), QStringLiteral("London time")})
                ASSERT_TRUE(engine.calculateSync(line, std::make_shared<Context>()).has_value());
            waitMilliseconds(loop, 2 * GeoNamesManager::kLookupDelay.count());
        }
        EXPECT_EQ(server->totalRequests(), 0);
        const QStringList said = log.lines().filter(QStringLiteral("Place names are not looked up"));
        ASSERT_EQ(said.size(), 1);
        EXPECT_TRUE(said.constFirst().contains(QStringLiteral("turned off")))
            << said.constFirst().toStdString();
        QThreadPool::globalInstance()->waitForDone();
        MainLoop::drain();
    }
}
