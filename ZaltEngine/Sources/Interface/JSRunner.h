#pragma once

#include <QString>

#include <memory>

namespace zalt {

class Calculator;

// The calculator's host for extension scripts. Scripts append to `log`; the calculator
// empties it at the start of every document run and copies it into each line it evaluates.
// Used on the evaluating thread.
class JSRunner {
public:
    explicit JSRunner(std::weak_ptr<Calculator> calculator);

    const QString &log() const { return m_log; }
    void appendLog(const QString &message) { m_log += message; }
    void setLog(const QString &log) { m_log = log; }
    void clearLog() { m_log.clear(); }

private:
    std::weak_ptr<Calculator> m_calculator;
    QString m_log;
};

} // namespace zalt
