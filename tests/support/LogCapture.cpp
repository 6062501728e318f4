#include "LogCapture.h"

#include <QLoggingCategory>

#include <algorithm>
#include <mutex>

namespace zalttest {

struct LogCapture::Registry {
    // Guards the captures and their lines; held while a capture's `onLine` runs, so that the
    // capture cannot go away meanwhile.
    std::mutex mutex;
    QList<LogCapture *> alive;
    QtMessageHandler previousHandler = nullptr;

    // Guards what the category filter reads. A lock of its own: Qt calls the filter under its
    // own lock, which an `onLine` may need in turn.
    std::mutex filterMutex;
    QByteArrayList enabled;
    QLoggingCategory::CategoryFilter previousFilter = nullptr;

    static Registry &instance()
    {
        // Never destroyed: a thread may still log while the program ends.
        static auto *registry = new Registry;
        return *registry;
    }

    static void collect(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        Registry &registry = instance();
        std::unique_lock lock(registry.mutex);
        bool collected = false;
        for (LogCapture *capture : std::as_const(registry.alive)) {
            if (!context.category || !capture->m_categories.contains(context.category))
                continue;
            capture->m_lines.append(message);
            if (capture->m_onLine)
                capture->m_onLine();
            collected = true;
        }
        const QtMessageHandler previous = registry.previousHandler;
        lock.unlock();
        if (!collected && previous)
            previous(type, context, message);
    }

    // Whatever the filter before decides, and every level of a collected category.
    static void enableCollected(QLoggingCategory *category)
    {
        Registry &registry = instance();
        QLoggingCategory::CategoryFilter previous = nullptr;
        bool collected = false;
        {
            std::lock_guard lock(registry.filterMutex);
            previous = registry.previousFilter;
            collected = registry.enabled.contains(category->categoryName());
        }
        if (previous)
            previous(category);
        if (collected) {
            for (const QtMsgType type : {QtDebugMsg, QtInfoMsg, QtWarningMsg, QtCriticalMsg})
                category->setEnabled(type, true);
        }
    }

    // Takes `capture` in or out; the first in installs the handler and the filter, the last out
    // puts back what was there.
    void update(LogCapture *capture, bool in)
    {
        bool first = false;
        bool last = false;
        QByteArrayList categories;
        {
            std::lock_guard lock(mutex);
            if (in)
                alive.append(capture);
            else
                alive.removeOne(capture);
            first = in && alive.size() == 1;
            last = !in && alive.isEmpty();
            for (const LogCapture *each : std::as_const(alive))
                categories += each->m_categories;
        }
        {
            std::lock_guard lock(filterMutex);
            enabled = categories;
        }
        if (first) {
            const QtMessageHandler handler = qInstallMessageHandler(&Registry::collect);
            const QLoggingCategory::CategoryFilter filter =
                QLoggingCategory::installFilter(&Registry::enableCollected);
            std::scoped_lock lock(mutex, filterMutex);
            previousHandler = handler;
            previousFilter = filter;
        }
        if (last) {
            qInstallMessageHandler(previousHandler);
            QLoggingCategory::installFilter(previousFilter);
        } else {
            // Installing the filter again applies it to every category, with the captures' categories now.
            QLoggingCategory::installFilter(&Registry::enableCollected);
        }
    }
};

LogCapture::LogCapture(const char *category, std::function<void()> onLine)
    : LogCapture(QByteArrayList{category}, std::move(onLine))
{
}

LogCapture::LogCapture(const QByteArrayList &categories, std::function<void()> onLine)
    : m_categories(categories), m_onLine(std::move(onLine))
{
    Registry::instance().update(this, true);
}

LogCapture::~LogCapture()
{
    Registry::instance().update(this, false);
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(Registry::instance().mutex);
    return m_lines;
}

bool LogCapture::contains(const QString &text) const
{
    const QStringList all = lines();
    return std::any_of(all.begin(), all.end(), [&](const QString &line) { return line.contains(text); });
}

QStringList LogCapture::linesStartingWith(const QString &prefix) const
{
    QStringList found;
    for (const QString &line : lines()) {
        if (line.startsWith(prefix))
            found.append(line);
    }
    return found;
}

} // namespace zalttest
