#include "SetUpThread.h"

#include <atomic>
#include <memory>

#if defined(__linux__)
#include <pthread.h>
#include <sched.h>
#endif

namespace zalt {

std::thread startThreadElsewhere(std::function<void()> run)
{
#if defined(__linux__)
    // The thread is kept off this processor from the start, and itself lifts that once the
    // starting thread has set it: it waits for that, which the starting thread does at once.
    struct Placement {
        cpu_set_t allowed;
        std::atomic<int> state{0}; // 0: being set; 1: kept off; 2: left alone
    };
    auto placement = std::make_shared<Placement>();
    cpu_set_t elsewhere;
    const int here = sched_getcpu();
    if (here >= 0 && here < CPU_SETSIZE &&
        sched_getaffinity(0, sizeof placement->allowed, &placement->allowed) == 0 &&
        CPU_ISSET(here, &placement->allowed) && CPU_COUNT(&placement->allowed) > 1) {
        elsewhere = placement->allowed;
        CPU_CLR(here, &elsewhere);
        std::thread thread([placement, run = std::move(run)] {
            int state;
            while ((state = placement->state.load(std::memory_order_acquire)) == 0)
                sched_yield();
            if (state == 1)
                pthread_setaffinity_np(pthread_self(), sizeof placement->allowed, &placement->allowed);
            run();
        });
        const bool keptOff =
            pthread_setaffinity_np(thread.native_handle(), sizeof elsewhere, &elsewhere) == 0;
        placement->state.store(keptOff ? 1 : 2, std::memory_order_release);
        return thread;
    }
#endif
    return std::thread(std::move(run));
}

} // namespace zalt
