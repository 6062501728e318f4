#include "Platform/TerminationSignals.h"

#include <QSocketNotifier>

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <csignal>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace platform {

namespace {

// Written by the handler: [0] read ends, [1] write ends. The notifier reads g_pipe on the main
// thread; the watchdog reads g_watch on its own.
int g_pipe[2] = {-1, -1};
int g_watch[2] = {-1, -1};
constexpr int kSignals[] = {SIGTERM, SIGINT, SIGHUP};
struct sigaction g_previous[3];

// What the watchdog reads besides a signal number: a quit that came another way.
constexpr unsigned char kQuitByte = 0;
// Set once the program is on its way out: the watchdog then outlives its owner, so that it bounds
// the rest of the teardown (the application object's included).
std::atomic<bool> g_armed{false};
static_assert(std::atomic<bool>::is_always_lock_free, "set from a signal handler");

extern "C" void handleTerminationSignal(int signalNumber)
{
    g_armed.store(true);
    const unsigned char byte = static_cast<unsigned char>(signalNumber);
    // Nothing else is async-signal-safe enough to do here.
    [[maybe_unused]] ssize_t written = ::write(g_pipe[1], &byte, 1);
    written = ::write(g_watch[1], &byte, 1);
}

void closePipe(int (&pipe)[2])
{
    for (int &end : pipe) {
        if (end != -1)
            ::close(end);
        end = -1;
    }
}

} // namespace

struct TerminationSignals::Watchdog {
    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    std::atomic<bool> saved{false};
    std::atomic<long long> signalDeadlineMs{defaultSignalDeadline.count()};
    std::atomic<long long> quitDeadlineMs{defaultSignalDeadline.count()};
    std::function<void()> lastResort;
    std::thread thread;

    void run()
    {
        unsigned char byte = 0;
        for (;;) {
            const ssize_t count = ::read(g_watch[0], &byte, 1);
            if (count == 1)
                break;
            if (count < 0 && errno == EINTR)
                continue;
            return; // closed: the program ended normally
        }
        const long long ms = byte == kQuitByte ? quitDeadlineMs.load() : signalDeadlineMs.load();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
        std::unique_lock lock(mutex);
        if (finished.wait_until(lock, deadline, [this] { return done; }))
            return;
        // Run under the lock, so that whoever replaces or clears it waits until it is done with
        // what it touches.
        if (!saved && lastResort)
            lastResort();
        ::_exit(0);
    }
};

TerminationSignals::TerminationSignals(QObject *parent) : QObject(parent)
{
    if (g_pipe[0] != -1)
        return; // another instance has the signals
    if (::pipe2(g_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        g_pipe[0] = g_pipe[1] = -1;
        return;
    }
    // The watchdog blocks on its read end; the handler's write end never blocks.
    if (::pipe2(g_watch, O_CLOEXEC) != 0 || ::fcntl(g_watch[1], F_SETFL, O_NONBLOCK) != 0) {
        closePipe(g_watch);
        closePipe(g_pipe);
        return;
    }
    m_notifier = std::make_unique<QSocketNotifier>(g_pipe[0], QSocketNotifier::Read);
    connect(m_notifier.get(), &QSocketNotifier::activated, this, &TerminationSignals::readSignal);
    m_watchdog = std::make_unique<Watchdog>();
    m_watchdog->thread = std::thread([watchdog = m_watchdog.get()] { watchdog->run(); });

    struct sigaction action = {};
    action.sa_handler = handleTerminationSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &action, &g_previous[i]);
    m_installed = true;
}

TerminationSignals::~TerminationSignals()
{
    if (!m_installed)
        return;
    for (int i = 0; i < 3; ++i)
        sigaction(kSignals[i], &g_previous[i], nullptr);
    m_notifier.reset();
    if (g_armed.load()) {
        // On the way out: what is left of the teardown is bounded too. Whatever the last resort
        // would touch is going, and the program has saved; the watchdog, its thread and its pipe
        // stay until the process ends, by itself or at the deadline.
        {
            std::lock_guard lock(m_watchdog->mutex);
            m_watchdog->lastResort = nullptr;
        }
        m_watchdog->saved = true;
        m_watchdog->thread.detach();
        (void)m_watchdog.release();
        closePipe(g_pipe);
        return;
    }
    {
        std::lock_guard lock(m_watchdog->mutex);
        m_watchdog->done = true;
    }
    m_watchdog->finished.notify_all();
    // Closing the write end wakes a watchdog still waiting for a signal.
    ::close(g_watch[1]);
    g_watch[1] = -1;
    m_watchdog->thread.join();
    closePipe(g_watch);
    closePipe(g_pipe);
}

void TerminationSignals::setSignalDeadline(std::chrono::milliseconds deadline)
{
    if (m_watchdog)
        m_watchdog->signalDeadlineMs = deadline.count();
}

void TerminationSignals::setLastResort(std::function<void()> lastResort)
{
    if (!m_watchdog)
        return;
    std::lock_guard lock(m_watchdog->mutex);
    m_watchdog->lastResort = std::move(lastResort);
}

void TerminationSignals::markSaved()
{
    if (m_watchdog)
        m_watchdog->saved = true;
}

void TerminationSignals::exitWithin(std::chrono::milliseconds deadline)
{
    if (!m_watchdog)
        return;
    m_watchdog->quitDeadlineMs = deadline.count();
    g_armed.store(true);
    // A watchdog already counting from a signal keeps its earlier deadline.
    [[maybe_unused]] const ssize_t written = ::write(g_watch[1], &kQuitByte, 1);
}

void TerminationSignals::readSignal()
{
    unsigned char byte = 0;
    while (::read(g_pipe[0], &byte, 1) == 1)
        emit terminationRequested(byte);
}

} // namespace platform
