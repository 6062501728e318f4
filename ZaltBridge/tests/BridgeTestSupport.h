#pragma once

#include <QApplication>

#include <functional>

namespace bridgetest {

// The one application object of the test run (offscreen platform, C locale); made on first use.
QApplication *application();

// Delivers posted events (queued calls, deferred deletes) until none are left.
void processEvents();

// Runs the event loop until `done` holds or `timeoutMs` pass; whether it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

} // namespace bridgetest
