#pragma once

#include <QObject>

#include <memory>

class QSocketNotifier;

namespace zaltapp {

// Turns the signals that end a desktop program (SIGTERM from a logout or `kill`, SIGINT from a
// terminal, SIGHUP when the terminal goes away) into an orderly quit of the event loop, so that the
// termination path runs and saves the document and the window frame. The handler only writes a
// byte into a pipe; the report comes from the event loop on the main thread.
//
// One instance at a time; its destructor puts the previous handlers back. Main thread only.
class TerminationSignals final : public QObject {
    Q_OBJECT
public:
    explicit TerminationSignals(QObject *parent = nullptr);
    ~TerminationSignals() override;

    // False when the pipe or the handlers could not be set up (the signals then end the program
    // as they always do).
    bool isInstalled() const { return m_installed; }

signals:
    // One of the signals arrived; the receiver quits.
    void terminationRequested(int signalNumber);

private:
    void readSignal();

    bool m_installed = false;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

} // namespace zaltapp
