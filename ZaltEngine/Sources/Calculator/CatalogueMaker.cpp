#include "CatalogueMaker.h"

#include "Calculator.h"
#include "SetUpThread.h"
#include "UnitConverter.h"
#include "UnitManager.h"

#include "Platform/Clock.h"

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>

namespace zalt {

namespace {

// How long the set-up's thread spins while another thread does a step it needs, before it
// sleeps: longer than any one step takes. A thread put to sleep may take longer than a step to
// run again on a busy machine.
constexpr std::chrono::microseconds kSpin{2000};
// With fewer processors than the set-up's threads, a spinning thread takes one from the thread
// it waits for: it sleeps at once.
constexpr unsigned kProcessorsToSpin = 4;

// The steps, by number: making each group (0 to kUnitCatalogueGroups - 1), making the currency
// units, then giving the converter and the format table what step k made, for each making step
// k in turn; last, reading the clock's time zone.
constexpr int kCurrencyStep = kUnitCatalogueGroups;
constexpr int kMakingSteps = kCurrencyStep + 1;
constexpr int kZoneStep = 2 * kMakingSteps;
constexpr int kSteps = kZoneStep + 1;

constexpr int conversionOf(int makingStep)
{
    return kMakingSteps + makingStep;
}

// The order in which the threads look for a step to take: the length group first (the area and
// volume groups wait for it), then the currency units (the longest step, needed last), then the
// rest in step order (the time zone, which nothing waits for, last).
constexpr std::array<int, kSteps> kTakingOrder = [] {
    std::array<int, kSteps> order{};
    int at = 0;
    order[static_cast<size_t>(at++)] = 0;
    order[static_cast<size_t>(at++)] = kCurrencyStep;
    for (int step = 1; step < kSteps; ++step) {
        if (step != kCurrencyStep)
            order[static_cast<size_t>(at++)] = step;
    }
    return order;
}();

inline void spinPause()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#else
    std::this_thread::yield();
#endif
}

} // namespace

// What the maker and its threads share. A step is taken by one thread (from Free to Taken) and
// done by it; what it makes is written before the step is Done and only read after that.
struct CatalogueMaker::Work {
    enum State : int {
        Free,
        Taken,
        Done,
        Dropped, // by the maker's destructor: never done
    };

    explicit Work(Calculator &calculator)
        : calculator(calculator),
          spin(std::thread::hardware_concurrency() >= kProcessorsToSpin ? kSpin
                                                                        : std::chrono::microseconds(0))
    {
    }

    Calculator &calculator;
    const std::chrono::microseconds spin;
    std::array<std::atomic<int>, kSteps> states{};
    // Written by the length group's step; read by the steps that need it done.
    std::vector<Unit> lengthUnits;
    std::array<UnitCatalogueGroup, kUnitCatalogueGroups> groups;
    std::vector<Unit> currencyUnits;
    // Set by the maker's destructor, after which the threads end.
    std::atomic<bool> released{false};

    // Where threads sleep until a step is done or the maker goes.
    std::mutex mutex;
    std::condition_variable changed;

    bool isDone(int step) const
    {
        return states[static_cast<size_t>(step)].load(std::memory_order_acquire) == Done;
    }

    // The steps `step` needs done first, at most two.
    template <typename Each> static void forEachPrerequisite(int step, const Each &each)
    {
        if (step < kCurrencyStep) {
            if (const int group = unitCatalogueGroupPrerequisite(step); group >= 0)
                each(group);
        } else if (step >= kMakingSteps && step < kZoneStep) {
            // What the step gives the converter, after what the one before gave it.
            each(step - kMakingSteps);
            if (step > kMakingSteps)
                each(step - 1);
        }
    }
    bool isReady(int step) const
    {
        bool ready = true;
        forEachPrerequisite(step, [&](int needed) { ready = ready && isDone(needed); });
        return ready;
    }

    bool take(int step)
    {
        int expected = Free;
        return states[static_cast<size_t>(step)].compare_exchange_strong(expected, Taken,
                                                                         std::memory_order_acq_rel);
    }

    void published()
    {
        // Taken and left, so that a thread that found nothing new under the lock is asleep
        // before it is woken.
        {
            const std::lock_guard lock(mutex);
        }
        changed.notify_all();
    }

    // Does a step this thread took.
    void run(int step)
    {
        if (step < kCurrencyStep) {
            groups[static_cast<size_t>(step)] = calculator.makeUnitCatalogueGroup(step, lengthUnits);
        } else if (step == kCurrencyStep) {
            currencyUnits = calculator.makeCurrencyUnits();
        } else if (step == kZoneStep) {
            // The system's zone is looked up once by a process (some tenths of a millisecond):
            // here rather than in the dates step, which reads it again.
            calculator.clock()->timeZone();
        } else {
            const int made = step - kMakingSteps;
            UnitConverter &converter = calculator.unitConverter();
            UnitManager &formats = calculator.unitManager();
            for (const Unit &unit :
                 made < kCurrencyStep ? groups[static_cast<size_t>(made)].units : currencyUnits) {
                converter.add(unit);
                formats.addFormat(unit);
            }
        }
        states[static_cast<size_t>(step)].store(Done, std::memory_order_release);
        published();
    }

    // A thread of the maker: takes the first step it may, in step order, until none is left;
    // then waits for the maker to go, so that the last reference to what was made is most
    // often its own.
    void work()
    {
        for (;;) {
            int taken = -1;
            bool left = false;
            for (const int step : kTakingOrder) {
                if (taken >= 0)
                    break;
                if (states[static_cast<size_t>(step)].load(std::memory_order_acquire) != Free)
                    continue;
                left = true;
                if (isReady(step) && take(step))
                    taken = step;
            }
            if (taken >= 0) {
                run(taken);
                continue;
            }
            std::unique_lock lock(mutex);
            if (!left) {
                changed.wait(lock, [this] { return released.load(); });
                return;
            }
            // Steps are left, none ready: one is under way on another thread.
            changed.wait(lock, [this] {
                for (int step = 0; step < kSteps; ++step) {
                    if (states[static_cast<size_t>(step)].load(std::memory_order_acquire) == Free &&
                        isReady(step))
                        return true;
                }
                return released.load();
            });
        }
    }

    // The set-up's thread: returns once `step` is done, doing it (and what it needs first)
    // itself where no other thread has taken it.
    void need(int step)
    {
        using Clock = std::chrono::steady_clock;
        if (isDone(step))
            return;
        forEachPrerequisite(step, [this](int needed) { need(needed); });
        if (take(step)) {
            run(step);
            return;
        }
        // Under way on another thread.
        const Clock::time_point until = Clock::now() + spin;
        while (!isDone(step)) {
            for (int spins = 0; spins < 64 && !isDone(step); ++spins)
                spinPause();
            if (Clock::now() >= until) {
                std::unique_lock lock(mutex);
                changed.wait(lock, [this, step] { return isDone(step); });
            }
        }
    }
};

CatalogueMaker::CatalogueMaker(Calculator &calculator) : m_work(std::make_shared<Work>(calculator))
{
    for (int thread = 0; thread < 2; ++thread) {
        try {
            startThreadElsewhere([work = m_work] { work->work(); }).detach();
        } catch (const std::system_error &) {
            // No thread to spare: the set-up does the steps itself.
        }
    }
}

CatalogueMaker::~CatalogueMaker()
{
    Work &work = *m_work;
    // No step starts after this; one under way (the set-up did not finish) ends first.
    for (std::atomic<int> &state : work.states) {
        int expected = Work::Free;
        state.compare_exchange_strong(expected, Work::Dropped, std::memory_order_acq_rel);
    }
    {
        std::unique_lock lock(work.mutex);
        work.changed.wait(lock, [&work] {
            for (const std::atomic<int> &state : work.states) {
                if (state.load(std::memory_order_acquire) == Work::Taken)
                    return false;
            }
            return true;
        });
    }
    work.released.store(true);
    work.published();
}

const UnitCatalogueGroup *CatalogueMaker::nextUnitGroup()
{
    if (m_groupsTaken == kUnitCatalogueGroups)
        return nullptr;
    m_work->need(m_groupsTaken);
    return &m_work->groups[static_cast<size_t>(m_groupsTaken++)];
}

const std::vector<Unit> &CatalogueMaker::currencyUnits()
{
    m_work->need(kCurrencyStep);
    return m_work->currencyUnits;
}

void CatalogueMaker::waitForConverter()
{
    m_work->need(conversionOf(kCurrencyStep));
}

} // namespace zalt
