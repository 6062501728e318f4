// Extension scripts through the engine: the build log its delegate gets, script functions called
// on the worker's thread of a calculator built on another, what they report, and rebuilds.
#include "support/TempFolder.h"
#include "support/TextPrinters.h"

#include <QLocale>
#include <QThreadPool>

#include <gtest/gtest.h>

#include "../interface/EngineTestSupport.h"

using namespace zalt;
using namespace enginetest;

namespace {

class ExtensionEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        coreApplication();
        QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
        engine = std::make_unique<ZaltEngine>();
        delegate = std::make_shared<RecordingDelegate>(loop);
        engine->setDelegate(delegate);
        ASSERT_TRUE(folder.write(QStringLiteral("tools.js"),
                                 "log('loaded');\n"
                                 "zalt.setVariable('factor', 3);\n"
                                 "zalt.addFunction({ id: 'dbl', phrases: 'dbl' }, function (values) {\n"
                                 "  log('dbl ' + values[0].double);\n"
                                 "  zalt.setVariable('last', values[0].double);\n"
                                 "  return values[0].double * 2;\n"
                                 "});\n"));
        ASSERT_TRUE(folder.write(QStringLiteral("broken.js"), "zalt.setVariable('early', 1);\nnope();\n"));
    }

    void TearDown() override
    {
        engine.reset();
        QThreadPool::globalInstance()->waitForDone();
        MainLoop::drain();
        QLocale::setDefault(previousLocale);
    }

    void build(bool mainThread, const std::optional<QString> &extensions)
    {
        delegate->events.clear();
        engine->buildZaltWorker(mainThread, extensions);
        ASSERT_TRUE(loop.runUntil([&] { return delegate->count(QStringLiteral("completed")) == 1; }));
    }

    // The displayed results of `text`, calculated on the worker.
    QStringList calculate(const QString &text)
    {
        std::optional<ZaltEngine::Answer> delivered;
        engine->calculate(text, Context(), [&](const ZaltEngine::Answer &result) {
            delivered = result;
            loop.notify();
        });
        if (!loop.runUntil([&] { return delivered.has_value(); }))
            return {QStringLiteral("no result")};
        QStringList results;
        for (const auto &line : delivered->lines)
            results.append(line.formattedResult.regular().value_or(QString()));
        return results;
    }

    MainLoop loop;
    zalttest::TempFolder folder;
    std::unique_ptr<ZaltEngine> engine;
    std::shared_ptr<RecordingDelegate> delegate;

private:
    QLocale previousLocale;
};

TEST_F(ExtensionEngineTest, ABackgroundBuildReportsItsLogAndItsScriptsWorkOnTheWorker)
{
    build(false, folder.path());
    ASSERT_EQ(delegate->events.size(), 2);
    const QString log = delegate->events.at(0);
    EXPECT_TRUE(log.startsWith(
        QStringLiteral("log Initialization...\nbroken.js...\nError on line 2: ReferenceError: ")))
        << log.toStdString();
    EXPECT_TRUE(log.endsWith(QStringLiteral("\ntools.js...\nloaded\n"))) << log.toStdString();
    // What the scripts set during the build is not reported.
    EXPECT_EQ(delegate->events.at(1), QStringLiteral("completed"));

    delegate->events.clear();
    EXPECT_EQ(calculate(QStringLiteral("dbl 21\nfactor * early")), (QStringList{"42", "3"}));
    // The script function's log goes with each line after it; its variable is a change of the
    // global context, reported as any other.
    EXPECT_EQ(delegate->events.count(QStringLiteral("log dbl 21\n")), 2)
        << delegate->events.join(u'|').toStdString();
    EXPECT_EQ(delegate->count(QStringLiteral("context")), 1) << delegate->events.join(u'|').toStdString();
    EXPECT_EQ(calculate(QStringLiteral("last")), QStringList{"21"});
}

TEST_F(ExtensionEngineTest, ARebuildStartsFromScratch)
{
    build(true, folder.path());
    EXPECT_EQ(calculate(QStringLiteral("dbl 4")), QStringList{"8"});

    // Without the folder nothing the scripts defined is left.
    build(true, std::nullopt);
    EXPECT_EQ(delegate->events, (QStringList{"log Initialization...\n", "completed"}));
    EXPECT_EQ(calculate(QStringLiteral("dbl 4\nfactor")), (QStringList{"4", ""}));

    // Built again with it, all is back.
    build(false, folder.path());
    EXPECT_EQ(calculate(QStringLiteral("dbl 5\nfactor")), (QStringList{"10", "3"}));
}

} // namespace
