#pragma once

#include <QApplication>

#include <functional>

namespace zalttest {

// The one application object of a test program, made on first use and never destroyed (it must
// outlive every test and Qt's own global objects): offscreen platform, C locale, DejaVu Sans at
// 13 pixels, the organisation "ZaltTests" and the program's own name, and default settings kept
// in a temporary folder, so that nothing reads or writes the user's.
QApplication *application();

// Delivers posted events, deferred deletes among them, until none are left.
void processEvents();

// Runs the event loop until `done` holds or `timeoutMs` pass; whether it held.
bool waitUntil(const std::function<bool()> &done, int timeoutMs = 10000);

} // namespace zalttest
