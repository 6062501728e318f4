#pragma once

// Helpers for the exchange-rate tests: a main loop that any thread can wake, feed files, and a
// delegate that counts the calculator's reports.
#include "Calculator/Calculator.h"
#include "Core/MainThread.h"
#include "support/LogCapture.h"

#include <QCoreApplication>
#include <QStringList>
#include <QThreadPool>

#include <atomic>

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

using zalttest::LogCapture;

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
