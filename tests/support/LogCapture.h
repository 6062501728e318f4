#pragma once

#include <QByteArrayList>
#include <QStringList>

#include <functional>

namespace zalttest {

// Collects the lines that the named log categories write while it lives, at every level (debug
// included, whatever the logging rules say), from whichever thread writes them. Captures may nest:
// each one collects the lines of its categories written while it lives. A line that no capture
// collects goes on to the message handler that was there before the first capture.
//
// Create and destroy captures on the main thread; read them from any thread.
class LogCapture {
public:
    // `onLine`, when given, runs after each line collected, on the thread that wrote it (to wake a
    // loop that waits for a line). It must not log.
    explicit LogCapture(const char *category, std::function<void()> onLine = {});
    explicit LogCapture(const QByteArrayList &categories, std::function<void()> onLine = {});
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    // The lines collected, oldest first.
    QStringList lines() const;
    // Whether a line contains `text`.
    bool contains(const QString &text) const;
    // The lines that start with `prefix`, and how many they are.
    QStringList linesStartingWith(const QString &prefix) const;
    int count(const QString &prefix) const { return static_cast<int>(linesStartingWith(prefix).size()); }

private:
    // Every capture alive and the message handler they replaced (LogCapture.cpp).
    struct Registry;

    const QByteArrayList m_categories;
    const std::function<void()> m_onLine;
    QStringList m_lines; // guarded by the registry's lock
};

} // namespace zalttest
