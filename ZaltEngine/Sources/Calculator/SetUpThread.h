#pragma once

#include <functional>
#include <thread>

namespace zalt {

// Starts `run` on a new thread that starts on another processor than the calling thread's, where
// the process may use another, and may then run anywhere. A new thread is often queued on the
// processor of the thread that starts it (some systems do so to keep idle processors asleep),
// where it waits until that thread sleeps, or takes the processor from it for a while: the
// set-up's helpers are started while the set-up goes on, so that both run at once.
// Throws std::system_error, like std::thread, when no thread can be started.
std::thread startThreadElsewhere(std::function<void()> run);

} // namespace zalt
