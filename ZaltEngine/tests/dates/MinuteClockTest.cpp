// "current_time" and "current_time_zone" in the global context, and the minute clock that
// rewrites "current_time" under the engine-wide lock.
#include "DatesFixture.h"

#include "Interface/ZaltEngineAccess.h"

#include <QThreadPool>

#include <atomic>
#include <future>
#include <thread>

#include "../interface/EngineTestSupport.h"

using namespace zalt;
using namespace zalt::testing;

namespace {

class CountingDelegate final : public CalculatorDelegate {
public:
    void calculatorGlobalContextUpdated(Context &context) override
    {
        ++updates;
        lastTime = context.value(Context::currentTimeKey);
    }
    void calculatorUpdated() override {}

    std::atomic<int> updates{0};
    IsEquatable lastTime;
};

class MinuteClock : public DatesTest {
protected:
    void SetUp() override
    {
        enginetest::coreApplication();
        DatesTest::SetUp();
    }
};

} // namespace

namespace {
std::optional<Date> storedTime(const Context &context)
{
    const IsEquatable stored = context.value(Context::currentTimeKey);
    return stored.date() ? std::optional<Date>(*stored.date()) : std::nullopt;
}
} // namespace

TEST_F(MinuteClock, SetUpWritesTheTimeAndTheZone)
{
    const Context &global = calculator().context();
    ASSERT_TRUE(storedTime(global));
    EXPECT_EQ(*storedTime(global), berlinTime(2026, 3, 28, 9, 0));
    EXPECT_EQ(global.currentTimeZone(), berlin());
    EXPECT_TRUE(global.updates().contains(Context::currentTimeKey));
    EXPECT_TRUE(global.updates().contains(Context::currentTimeZoneKey));
}

TEST_F(MinuteClock, TickWritesTheNewTimeAndTellsTheDelegateOnce)
{
    auto delegate = std::make_shared<CountingDelegate>();
    calculator().setDelegate(delegate);
    clock().advance(60);
    calculator().updateCurrentTime();
    EXPECT_EQ(delegate->updates.load(), 1);
    ASSERT_TRUE(delegate->lastTime.date());
    EXPECT_EQ(*delegate->lastTime.date(), berlinTime(2026, 3, 28, 9, 1));
    // A line that read the time sees the change among its dependencies.
    Dictionary dependencies;
    dependencies.insert(Context::currentTimeKey, IsEquatable(berlinTime(2026, 3, 28, 9, 0)));
    EXPECT_TRUE(calculator().context().hasUpdatesFor(dependencies));
}

// A system clock whose zone setting the test changes.
class MovingZoneClock final : public platform::Clock {
public:
    Date now() const override { return berlinTime(2026, 3, 28, 9, 0); }
    QTimeZone timeZone() const override
    {
        std::lock_guard lock(m_mutex);
        return m_zone;
    }
    void setTimeZone(const QTimeZone &zone)
    {
        std::lock_guard lock(m_mutex);
        m_zone = zone;
    }

private:
    mutable std::mutex m_mutex;
    QTimeZone m_zone = berlin();
};

// "current_time_zone" stands for the local zone: a change of the system setting reaches it at
// the next tick, and "local_tz" lines are told; an unchanged zone is not written again.
TEST(MinuteClockZone, FollowsTheSystemSettingAtTheNextTick)
{
    auto clock = std::make_shared<MovingZoneClock>();
    auto calculator = std::make_shared<Calculator>(enginetest::optionsWithClock(clock));
    calculator->initialize();
    Dictionary dependencies;
    dependencies.insert(Context::currentTimeZoneKey, IsEquatable(berlin()));

    calculator->updateCurrentTime();
    EXPECT_FALSE(calculator->context().hasUpdatesFor(dependencies));
    clock->setTimeZone(QTimeZone("Asia/Tokyo"));
    calculator->updateCurrentTime();
    EXPECT_EQ(calculator->context().currentTimeZone(), QTimeZone("Asia/Tokyo"));
    EXPECT_TRUE(calculator->context().hasUpdatesFor(dependencies));
    calculator->stop();
}

// The update waits for a calculation that holds the engine-wide lock.
TEST_F(MinuteClock, UpdateTakesTheEngineWideLock)
{
    std::atomic<bool> ticked{false};
    std::unique_lock lock(calculator().engineLock());
    clock().advance(60);
    std::thread tick([&] {
        calculator().updateCurrentTime();
        ticked = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_FALSE(ticked.load());
    EXPECT_EQ(*storedTime(calculator().context()), berlinTime(2026, 3, 28, 9, 0));
    lock.unlock();
    tick.join();
    EXPECT_TRUE(ticked.load());
    EXPECT_EQ(*storedTime(calculator().context()), berlinTime(2026, 3, 28, 9, 1));
}

// The tick on the main thread never waits for the engine-wide lock: a calculation that holds it
// delays the new time, not the main thread.
TEST_F(MinuteClock, TickNeverWaitsForACalculation)
{
    auto delegate = std::make_shared<CountingDelegate>();
    calculator().setDelegate(delegate);
    std::promise<void> held;
    std::promise<void> release;
    bool releasedByTheTest = false;
    std::thread calculation([&] {
        std::lock_guard lock(calculator().engineLock());
        held.set_value();
        releasedByTheTest =
            release.get_future().wait_for(std::chrono::seconds(10)) == std::future_status::ready;
    });
    held.get_future().wait();
    clock().advance(60);
    calculator().minuteTimerDing();
    release.set_value();
    calculation.join();
    EXPECT_TRUE(releasedByTheTest);

    QThreadPool::globalInstance()->waitForDone();
    EXPECT_EQ(delegate->updates.load(), 1);
    EXPECT_EQ(*storedTime(calculator().context()), berlinTime(2026, 3, 28, 9, 1));
}

TEST_F(MinuteClock, StartsOnTheMainThreadAndStopsForGood)
{
    EXPECT_FALSE(calculator().minuteTimerActive()); // queued, not yet started
    enginetest::MainLoop::drain();
    EXPECT_TRUE(calculator().minuteTimerActive());
    calculator().stop();
    EXPECT_FALSE(calculator().minuteTimerActive());

    // A stopped calculator's tick writes nothing.
    auto delegate = std::make_shared<CountingDelegate>();
    calculator().setDelegate(delegate);
    clock().advance(60);
    calculator().updateCurrentTime();
    EXPECT_EQ(delegate->updates.load(), 0);
    EXPECT_EQ(*storedTime(calculator().context()), berlinTime(2026, 3, 28, 9, 0));
}

// stop() before the main thread has started the clock: it never starts.
TEST_F(MinuteClock, StopBeforeTheStartKeepsTheClockOff)
{
    calculator().stop();
    enginetest::MainLoop::drain();
    EXPECT_FALSE(calculator().minuteTimerActive());
}

// A calculator dropped without stop() is not kept alive by its clock.
TEST_F(MinuteClock, DroppedCalculatorIsReleased)
{
    enginetest::MainLoop::drain();
    std::weak_ptr<Calculator> weak = m_calculator;
    m_calculator->stop();
    m_calculator.reset();
    enginetest::MainLoop::drain();
    EXPECT_TRUE(weak.expired());
    m_calculator = std::make_shared<Calculator>(); // for TearDown
}

// The whole road of a tick: a line that reads the day is shown again with the new day after the
// first tick past midnight; the engine's delegate hears of the change on the main thread, and
// the data it is handed shows an update for that line's dependencies. A line of written dates
// depends on no time and is left alone.
TEST(MinuteClockThroughTheEngine, TickPastMidnightRefreshesTheDay)
{
    enginetest::coreApplication();
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    const std::shared_ptr<platform::FixedClock> clock =
        std::make_shared<platform::FixedClock>(berlinTime(2026, 3, 28, 23, 59, 30), berlin());
    enginetest::MainLoop loop;
    auto delegate = std::make_shared<enginetest::RecordingDelegate>(loop);
    {
        ZaltEngine engine(enginetest::optionsWithClock(clock));
        engine.setDelegate(delegate);
        engine.buildZaltWorker(true, std::nullopt);
        const std::shared_ptr<Calculator> calculator = ZaltEngineAccess::calculator(engine);
        ASSERT_TRUE(calculator);
        enginetest::MainLoop::drain();
        EXPECT_TRUE(calculator->minuteTimerActive());

        const std::optional<ZaltEngine::Result> before =
            engine.calculateSync(QStringLiteral("today"), std::make_shared<Context>());
        ASSERT_TRUE(before && before->lines.size() == 1);
        EXPECT_EQ(before->lines[0].formattedResult.regular(), QStringLiteral("3/28/26"));
        const std::optional<ZaltEngine::Result> written =
            engine.calculateSync(QStringLiteral("March 5 + 1 day"), std::make_shared<Context>());
        ASSERT_TRUE(written);

        const int heard = delegate->count(QStringLiteral("context"));
        clock->advance(60);
        calculator->minuteTimerDing();
        ASSERT_TRUE(loop.runUntil([&] { return delegate->count(QStringLiteral("context")) > heard; }));
        EXPECT_FALSE(delegate->calledOffMainThread);
        const ContextPtr changed = delegate->contexts.last();
        EXPECT_TRUE(changed->hasUpdatesFor(before->context->dependencies()));
        EXPECT_FALSE(changed->hasUpdatesFor(written->context->dependencies()));

        const std::optional<ZaltEngine::Result> after =
            engine.calculateSync(QStringLiteral("today"), std::make_shared<Context>());
        ASSERT_TRUE(after && after->lines.size() == 1);
        EXPECT_EQ(after->lines[0].formattedResult.regular(), QStringLiteral("3/29/26"));
    }
    QLocale::setDefault(QLocale::c());
}
