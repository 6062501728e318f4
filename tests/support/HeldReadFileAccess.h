#pragma once

#include "Docstash/FileAccess.h"

#include <QFileDevice>
#include <QFileInfo>
#include <QString>
#include <QStringList>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>

namespace zalttest {

// The document store's file access with the reads of one file held at a gate that the test opens:
// the reading thread waits there with the file's bytes already read, so that the test can change the
// file, or use the store, while that read is under way. Header only: for the tests that link the
// store. Open the gate before the test ends, also when it fails: a held read keeps a thread of the
// pool, and this object, for ever.
class HeldReadFileAccess : public docstash::FileAccess {
public:
    // From now on, every read of a file named `fileName` waits at the gate until `open`.
    void hold(const QString &fileName)
    {
        const std::lock_guard lock(m_mutex);
        m_held = fileName;
        m_open = false;
        m_readingThread = nullptr;
    }

    // Lets the held reads go on, and holds no more.
    void open()
    {
        {
            const std::lock_guard lock(m_mutex);
            m_held.clear();
            m_open = true;
        }
        m_changed.notify_all();
    }

    // Waits until a read waits at the gate; false when none came within `patience`.
    bool waitUntilHeld(std::chrono::milliseconds patience = std::chrono::seconds(10))
    {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, patience, [this] { return m_waiting > 0; });
    }

    // The thread of the read that came to the gate last; null before one came.
    QThread *readingThread() const
    {
        const std::lock_guard lock(m_mutex);
        return m_readingThread;
    }

    // The names of the files read so far, in the order read.
    QStringList filesRead() const
    {
        const std::lock_guard lock(m_mutex);
        return m_filesRead;
    }

    std::optional<QByteArray> readAll(QFileDevice &file) override
    {
        std::optional<QByteArray> bytes = FileAccess::readAll(file);
        std::unique_lock lock(m_mutex);
        m_filesRead << QFileInfo(file.fileName()).fileName();
        if (!m_open && QFileInfo(file.fileName()).fileName() == m_held) {
            m_readingThread = QThread::currentThread();
            ++m_waiting;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
        }
        return bytes;
    }

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    QString m_held;
    bool m_open = true;
    int m_waiting = 0;
    QThread *m_readingThread = nullptr;
    QStringList m_filesRead;
};

} // namespace zalttest
