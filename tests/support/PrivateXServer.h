#pragma once

#include <QByteArray>
#include <QProcess>
#include <QStandardPaths>
#include <QStringList>

namespace zalttest {

// A private X server (Xvfb) for a test, on a display it chooses itself, ended with the object.
class PrivateXServer {
public:
    explicit PrivateXServer(const QString &screen = QStringLiteral("320x240x24"))
    {
        const QString xvfb = QStandardPaths::findExecutable(QStringLiteral("Xvfb"));
        if (xvfb.isEmpty())
            return;
        // -displayfd 1: the server writes its display number to standard output once it accepts
        // connections; -noreset: it keeps running between the tests' connections.
        m_process.start(xvfb, {"-displayfd", "1", "-noreset", "-nolisten", "tcp", "-screen", "0", screen});
        if (!m_process.waitForStarted(10000))
            return;
        QByteArray number;
        while (!number.contains('\n') && m_process.waitForReadyRead(20000))
            number += m_process.readAllStandardOutput();
        if (number.trimmed().isEmpty())
            return;
        m_display = ":" + number.trimmed();
    }
    ~PrivateXServer() { end(); }
    // Ends the server now, as a display that goes away: the connections of its clients break.
    void end()
    {
        if (m_process.state() != QProcess::NotRunning) {
            m_process.terminate();
            m_process.waitForFinished(10000);
        }
    }
    PrivateXServer(const PrivateXServer &) = delete;
    PrivateXServer &operator=(const PrivateXServer &) = delete;
    // Empty when no X server could be started.
    const QByteArray &display() const { return m_display; }

private:
    QProcess m_process;
    QByteArray m_display;
};

} // namespace zalttest
