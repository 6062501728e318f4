#pragma once

#include <QLocalServer>
#include <QObject>
#include <QString>
#include <QStringList>

namespace zaltapp {

// Keeps the program to one running instance per user session. The first instance listens on a
// local socket that only this user can reach; a later launch hands its command-line arguments to
// it and ends, and the running instance treats them as a re-opening of the application (showing
// its window and opening the document files named).
//
// A message is at most `maximumMessageSize` bytes of CBOR: an array of strings. Anything else is
// dropped unread. Main thread only.
class InstanceChannel final : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 maximumMessageSize = 64 * 1024;

    // `serverName` is the socket's name (an absolute path places the socket there).
    explicit InstanceChannel(const QString &serverName, QObject *parent = nullptr);
    ~InstanceChannel() override;

    // The socket path for the user's session: "zalt.socket" in the runtime folder, or a name of
    // Qt's choosing in the temporary folder when there is none.
    static QString defaultServerName();

    // Starts listening. False when another instance is listening already; a socket left behind by
    // an instance that ended without closing it is replaced.
    bool listen();
    bool isListening() const { return m_server.isListening(); }

    // Hands `arguments` to the instance listening on `serverName`. False when none answers within
    // `timeoutMs` milliseconds.
    static bool sendToRunningInstance(const QString &serverName, const QStringList &arguments,
                                      int timeoutMs = 2000);

signals:
    // Another launch's arguments (its program path first).
    void reopened(const QStringList &arguments);

private:
    void acceptConnection();

    QString m_serverName;
    QLocalServer m_server;
};

} // namespace zaltapp
