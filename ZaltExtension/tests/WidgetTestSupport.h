#pragma once

#include <QApplication>
#include <QStringList>

#include <functional>

namespace widgettest {

// The one application object of the test run: offscreen platform, C locale, a fixed font, and
// default settings redirected into a temporary folder. Made on first use.
QApplication *application();

// Delivers posted events until none are left.
void processEvents();

// Runs the event loop until `done` holds; false after ten seconds.
bool waitUntil(const std::function<bool()> &done);

// Collects the messages of one log category while it lives.
class LogCapture {
public:
    explicit LogCapture(const char *category);
    ~LogCapture();
    QStringList lines() const;
};

} // namespace widgettest
