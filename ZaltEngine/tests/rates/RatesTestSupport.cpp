#include "RatesTestSupport.h"

#include "Core/EngineLog.h"

namespace ratestest {

namespace {
std::atomic<LogCapture *> g_capture{nullptr};
}

LogCapture::LogCapture(std::weak_ptr<enginetest::MainLoop> loop) : m_loop(std::move(loop))
{
    QLoggingCategory::setFilterRules(QStringLiteral("zalt.engine=true"));
    g_capture = this;
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
    g_capture = nullptr;
    QLoggingCategory::setFilterRules(QString());
}

void LogCapture::handler(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogCapture *capture = g_capture.load();
    if (!capture)
        return;
    if (qstrcmp(context.category, lcZaltEngine().categoryName()) != 0) {
        if (capture->m_previous)
            capture->m_previous(type, context, message);
        return;
    }
    {
        std::lock_guard lock(capture->m_mutex);
        capture->m_lines.append(message);
    }
    wake(capture->m_loop);
}

QStringList LogCapture::lines() const
{
    std::lock_guard lock(m_mutex);
    return m_lines;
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

QByteArray currencyFeed(const QList<std::pair<QString, QString>> &rates)
{
    QStringList entries;
    for (const auto &[code, rate] : rates)
        entries.append(QStringLiteral("\"%1\": %2").arg(code, rate));
    return QStringLiteral("{\"base\": \"USD\", \"rates\": {%1}}")
        .arg(entries.join(QStringLiteral(", ")))
        .toUtf8();
}

QByteArray cryptoFeed(const QList<std::pair<QString, QString>> &rates)
{
    QStringList entries;
    for (const auto &[code, rate] : rates)
        entries.append(
            QStringLiteral("{\"asset_id_base\": \"USD\", \"asset_id_quote\": \"%1\", \"rate\": %2}")
                .arg(code, rate));
    return QStringLiteral("{\"rates\": [%1]}").arg(entries.join(QStringLiteral(", "))).toUtf8();
}

} // namespace ratestest
