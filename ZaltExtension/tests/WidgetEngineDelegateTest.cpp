// What the widget does with its engine's reports: recalculate only for changed dependencies and
// for engine updates, activate the extra functionality after a build, drop script logs.
#include "WidgetEngineDelegate.h"

#include "WidgetTestSupport.h"

#include "ZaltBridge/ZaltViewController.h"
#include "ZaltEngine/Context.h"
#include "ZaltView/CalculatorView.h"

#include <gtest/gtest.h>

using zaltextension::WidgetEngineDelegate;

namespace {

// Counts each calculation the controller reports as applied; the tests treat this count as the
// number of recalculations.
class CountingDelegate final : public zaltbridge::ZaltViewControllerDelegate {
public:
    void zaltViewControllerDidCalculate(zaltbridge::ZaltViewController *, const zalt::ContextPtr &) override
    {
        ++calculations;
    }
    int calculations = 0;
};

class WidgetEngineDelegateTest : public ::testing::Test {
protected:
    // Builds one engine that every test in the suite shares, and releases it after the last test.
    static void SetUpTestSuite()
    {
        zalttest::application();
        engine = std::make_shared<zalt::ZaltEngine>();
        engine->buildZaltWorker(true, std::nullopt);
    }
    static void TearDownTestSuite() { engine.reset(); }

    // The delegate is set before the text, so the calculation the text causes is counted; every
    // test starts from a count of 1.
    void SetUp() override
    {
        view.resize(400, 200);
        controller.setCalculatorView(&view);
        controller.setZaltEngine(engine);
        controller.setDelegate(&counter);
        view.setText(QStringLiteral("x = 3\nx * 2"));
        ASSERT_TRUE(settled(1));
    }

    // Waits for `count` applied results, then makes sure no further one comes.
    bool settled(int count)
    {
        // Processing events after the wait lets a surplus calculation arrive. The function returns
        // false both on timeout and on overshoot: settled(2) with a count of 3 fails.
        if (!zalttest::waitUntil([&] { return counter.calculations >= count; }))
            return false;
        zalttest::processEvents();
        return counter.calculations == count;
    }

    static inline std::shared_ptr<zalt::ZaltEngine> engine;
    zaltview::CalculatorView view;
    zaltbridge::ZaltViewController controller;
    CountingDelegate counter;
    // Declared after controller, so it is constructed after the controller it refers to.
    WidgetEngineDelegate delegate{controller};
};

} // namespace

TEST_F(WidgetEngineDelegateTest, AGlobalChangeRecalculatesOnlyWhenADependencyChanged)
{
    // The controller's record of what the last calculation read; "x = 3" makes it contain var_x.
    const zalt::Dictionary dependencies = controller.dependencies();
    ASSERT_TRUE(dependencies.contains(QStringLiteral("var_x")));

    struct Row {
        const char *name;
        zalt::Dictionary data;
        bool recalculates;
    };
    // Only the last row gives a recorded dependency a different value; an unrelated key, the same
    // value, or an empty dictionary must leave the count alone.
    const Row rows[] = {
        {"an unrelated key", {{QStringLiteral("usd_rate"), zalt::IsEquatable(1.5)}}, false},
        {"the recorded value",
         {{QStringLiteral("var_x"), dependencies.value(QStringLiteral("var_x"))}},
         false},
        {"nothing", {}, false},
        {"a changed dependency",
         {{QStringLiteral("var_x"), zalt::IsEquatable(QStringLiteral("other"))}},
         true},
    };
    // Starts at SetUp's calculation. Rows one to three keep it at 1, and the changed dependency
    // raises it to 2.
    int expected = 1;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        delegate.zaltEngineGlobalContextUpdated(std::make_shared<zalt::Context>(row.data));
        expected += row.recalculates ? 1 : 0;
        EXPECT_TRUE(settled(expected)) << counter.calculations;
    }
    // A null context must neither recalculate nor fail.
    delegate.zaltEngineGlobalContextUpdated(nullptr);
    EXPECT_TRUE(settled(expected));
}

TEST_F(WidgetEngineDelegateTest, AnEngineUpdateRecalculatesTheWholeText)
{
    // A recalculation of both lines gives 3 for "x = 3" and 3 * 2 = 6 for "x * 2".
    delegate.zaltEngineUpdated();
    EXPECT_TRUE(settled(2));
    EXPECT_EQ(view.results(), (QStringList{QStringLiteral("3"), QStringLiteral("6")}));
}

TEST_F(WidgetEngineDelegateTest, ScriptLogsAreDropped)
{
    delegate.zaltEngineLog(QStringLiteral("from a script"));
    // The log call causes no calculation, so the count stays at SetUp's 1.
    EXPECT_TRUE(settled(1));
}

TEST_F(WidgetEngineDelegateTest, ABuildCompletionActivatesTheExtraFunctionalityOnceWithoutRecalculating)
{
    const QString notice =
        QStringLiteral("No address set for the crypto-currency rates feed (cryptoRatesUrl): crypto-currency "
                       "rates are not loaded");
    // The build completion is reported while this newly built engine is the controller's.
    auto fresh = std::make_shared<zalt::ZaltEngine>();
    fresh->buildZaltWorker(true, std::nullopt);
    controller.setZaltEngine(fresh);

    // The capture must exist before the call, or the notice would go uncounted.
    zalttest::LogCapture log("zalt.engine");
    delegate.zaltEngineWorkerBuildCompleted();
    // Starting the crypto-currency rates is the visible part: without a feed address it says so.
    EXPECT_EQ(log.lines().count(notice), 1);
    delegate.zaltEngineWorkerBuildCompleted();
    EXPECT_EQ(log.lines().count(notice), 1) << "once per calculator";
    // Neither build completion caused a calculation.
    EXPECT_TRUE(settled(1));

    // With no engine attached, neither report may recalculate.
    controller.setZaltEngine(nullptr);
    delegate.zaltEngineWorkerBuildCompleted();
    delegate.zaltEngineUpdated();
    EXPECT_TRUE(settled(1));
}
