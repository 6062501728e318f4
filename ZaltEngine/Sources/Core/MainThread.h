#pragma once

#include <functional>

namespace zalt {

// The engine's "main queue": the event loop of the thread that owns the QCoreApplication.
//
// Work posted from any thread runs there in a later turn of the loop, in the order it was
// posted (one receiver, one queue). Without a QCoreApplication there is no loop to run it: the
// work is dropped with a warning on the engine log, once per process.
void postToMainThread(std::function<void()> work);

// True on the thread that owns the QCoreApplication (false when there is none).
bool isMainThread();

} // namespace zalt
