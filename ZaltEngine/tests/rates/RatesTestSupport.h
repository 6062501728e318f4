#pragma once

// Helpers for the exchange-rate tests: the engine log captured line by line, a main loop that
// any thread can wake, feed files, and a delegate that counts the calculator's reports.
#include "Calculator/Calculator.h"
#include "Core/MainThread.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QStringList>
#include <QThreadPool>

#include <atomic>
#include <mutex>

#include "../interface/EngineTestSupport.h"

namespace ratestest {

// Wakes `loop` from any thread; nothing once the loop is gone.
inline void wake(const std::weak_ptr<enginetest::MainLoop> &loop)
{
    zalt::postToMainThread([loop] {
        if (const std::shared_ptr<enginetest::MainLoop> alive = loop.lock())
            alive->notify();
    });
}

// Collects the engine log's lines (debug level included) while it exists, and wakes `loop`
// after each. Any thread may log.
class LogCapture {
public:
    explicit LogCapture(std::weak_ptr<enginetest::MainLoop> loop = {});
    ~LogCapture();
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines() const;
    // The lines that start with `prefix`.
    QStringList linesStartingWith(const QString &prefix) const;
    int count(const QString &prefix) const { return static_cast<int>(linesStartingWith(prefix).size()); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    std::weak_ptr<enginetest::MainLoop> m_loop;
    mutable std::mutex m_mutex;
    QStringList m_lines;
    QtMessageHandler m_previous = nullptr;
};

// Runs what is queued on the global thread pool and the main thread, and what that queues in
// turn. Afterwards only a download under way can still change anything, so a check that nothing
// more happens needs no waiting.
inline void settle()
{
    for (int round = 0; round < 3; ++round) {
        QThreadPool::globalInstance()->waitForDone();
        QCoreApplication::processEvents();
    }
}

// Every download the log shows started has logged its outcome.
inline bool downloadsEnded(const LogCapture &log)
{
    return log.count(QStringLiteral("Started download")) ==
           log.count(QStringLiteral("Download finished")) + log.count(QStringLiteral("Failed to download"));
}

// Counts what a calculator tells its delegate; wakes the loop after each report.
class CountingDelegate final : public zalt::CalculatorDelegate {
public:
    explicit CountingDelegate(std::weak_ptr<enginetest::MainLoop> loop = {}) : m_loop(std::move(loop)) {}
    void calculatorGlobalContextUpdated(zalt::Context &) override
    {
        ++contextUpdates;
        wake(m_loop);
    }
    void calculatorUpdated() override
    {
        ++updates;
        wake(m_loop);
    }
    std::atomic<int> contextUpdates{0};
    std::atomic<int> updates{0};

private:
    std::weak_ptr<enginetest::MainLoop> m_loop;
};

// A currency feed file: {"base": "USD", "rates": {code: rate, ...}} with the rates as written.
QByteArray currencyFeed(const QList<std::pair<QString, QString>> &rates);
// A crypto-currency feed file: {"rates": [{"asset_id_base": "USD", "asset_id_quote": code,
// "rate": rate}, ...]} with the rates as written.
QByteArray cryptoFeed(const QList<std::pair<QString, QString>> &rates);

} // namespace ratestest
