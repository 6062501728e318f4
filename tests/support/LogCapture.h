#pragma once

#include <QByteArray>
#include <QStringList>
#include <QtGlobal>

namespace zalttest {

// Collects the log lines of one logging category (such as "zalt.app") while it exists; the lines of
// other categories go on as before. One at a time, on the main thread.
class LogCapture {
public:
    explicit LogCapture(QByteArray category) : m_category(std::move(category))
    {
        s_current = this;
        m_previous = qInstallMessageHandler(
            [](QtMsgType type, const QMessageLogContext &context, const QString &text) {
                if (s_current && context.category && s_current->m_category == context.category)
                    s_current->lines.append(text);
                else if (s_current && s_current->m_previous)
                    s_current->m_previous(type, context, text);
            });
    }
    ~LogCapture()
    {
        qInstallMessageHandler(m_previous);
        s_current = nullptr;
    }
    LogCapture(const LogCapture &) = delete;
    LogCapture &operator=(const LogCapture &) = delete;

    QStringList lines;

private:
    static inline LogCapture *s_current = nullptr;
    QByteArray m_category;
    QtMessageHandler m_previous = nullptr;
};

} // namespace zalttest
