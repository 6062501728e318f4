#pragma once

#include <QApplication>

namespace apptest {

// The one application object of the test run (offscreen platform, C locale); made on first use.
QApplication *application();

// Delivers posted events (queued calls, deferred deletes) until none are left.
void processEvents();

} // namespace apptest
