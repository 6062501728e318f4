#pragma once

#include <QObject>

#include <chrono>
#include <functional>
#include <memory>

class QSocketNotifier;

namespace platform {

// Turns the signals that end a desktop program (SIGTERM from a logout or `kill`, SIGINT from a
// terminal, SIGHUP when the terminal goes away) into an orderly quit of the event loop, so that the
// termination path runs and saves. The handler only writes a byte into two pipes; the report comes
// from the event loop on the main thread.
//
// It also keeps the promise that such a signal ends the program soon, whatever it is busy with: a
// watchdog thread wakes with the signal, and when the program has not ended by the deadline it runs
// the last resort (on the watchdog thread; it may only touch what is safe there) unless the program
// said it has saved (`markSaved`), then ends the process at once with status 0. `exitWithin` sets the
// same deadline for an end that came another way (a quit, once its saving is done; the display going
// away, before its saving).
//
// One instance at a time (a second one installs nothing); its destructor puts the previous handlers
// back and stops the watchdog, unless a signal or `exitWithin` has set it counting: then the watchdog
// stays until the process ends, so that it bounds the rest of the teardown too (the application
// object's included). Main thread only, except as said.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    // How long a signal leaves the program to save and end.
    static constexpr std::chrono::milliseconds defaultSignalDeadline{1800};

    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipes or the handlers could not be set up (the signals then end the program
    // as they always do).
    bool isInstalled() const { return m_installed; }

    // From a signal to the forced end; set before the signal comes.
    void setSignalDeadline(std::chrono::milliseconds deadline);
    // Run on the watchdog thread when the deadline passes before `markSaved`. Replacing or clearing
    // it while it runs waits until it has returned, so that what it touches may go afterwards.
    void setLastResort(std::function<void()> lastResort);
    // The program's own termination path has saved: the last resort is not needed.
    void markSaved();
    // The program is on its way out: it ends by `deadline` from now at the latest (the last resort
    // runs first unless it has saved by then).
    void exitWithin(std::chrono::milliseconds deadline);

signals:
    // One of the signals arrived; the receiver quits.
    void terminationRequested(int signalNumber);

private:
    struct Watchdog;

    void readSignal();

    bool m_installed = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<Watchdog> m_watchdog;
};

} // namespace platform
