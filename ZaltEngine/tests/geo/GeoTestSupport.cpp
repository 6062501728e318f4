#include "GeoTestSupport.h"

#include <QTimer>
#include <gtest/gtest.h>

namespace geotest {

namespace {
std::mutex g_logMutex;
QStringList g_messages;
} // namespace

Response fakeGeoNames(const Request &request)
{
    if (request.parameter(QStringLiteral("username")) != kAccount)
        return {200, fixture(QStringLiteral("status-no-account.json"))};
    if (request.path.endsWith(QStringLiteral("/searchJSON"))) {
        const QString place = request.parameter(QStringLiteral("q")).value_or(QString());
        if (place == u"London")
            return {200, fixture(QStringLiteral("search-london.json"))};
        if (place == u"Paris")
            return {200, fixture(QStringLiteral("search-paris.json"))};
        if (place == u"Nowhere")
            return {200, fixture(QStringLiteral("search-nowhere.json"))};
        return {200, fixture(QStringLiteral("search-nothing.json"))};
    }
    if (request.path.endsWith(QStringLiteral("/timezoneJSON"))) {
        const QString lat = request.parameter(QStringLiteral("lat")).value_or(QString());
        if (lat == u"51.50853")
            return {200, fixture(QStringLiteral("timezone-london.json"))};
        if (lat == u"48.85341")
            return {200, fixture(QStringLiteral("timezone-paris.json"))};
        if (lat == u"-48.0")
            return {200, fixture(QStringLiteral("timezone-unknown.json"))};
        return {200, fixture(QStringLiteral("timezone-ocean.json"))};
    }
    return {404, QByteArray()};
}

std::unique_ptr<FixtureServer> startFakeGeoNames()
{
    auto server = std::make_unique<FixtureServer>(fakeGeoNames);
    EXPECT_TRUE(server->listen());
    return server;
}

std::shared_ptr<zalt::GeoNamesService> serviceAt(const QUrl &baseUrl)
{
    zalt::GeoNamesSettings settings;
    settings.baseUrl = baseUrl;
    settings.usernames = {kAccount};
    return std::make_shared<zalt::GeoNamesService>(settings);
}

void waitMilliseconds(enginetest::MainLoop &loop, qint64 milliseconds)
{
    bool elapsed = false;
    QTimer::singleShot(milliseconds, [&] {
        elapsed = true;
        loop.notify();
    });
    loop.runUntil([&] { return elapsed; });
}

LogCapture::LogCapture()
{
    {
        std::lock_guard lock(g_logMutex);
        g_messages.clear();
    }
    m_previous = qInstallMessageHandler(&LogCapture::handler);
}

LogCapture::~LogCapture()
{
    qInstallMessageHandler(m_previous);
}

void LogCapture::handler(QtMsgType, const QMessageLogContext &, const QString &message)
{
    std::lock_guard lock(g_logMutex);
    g_messages.append(message);
}

QStringList LogCapture::messages() const
{
    std::lock_guard lock(g_logMutex);
    return g_messages;
}

bool LogCapture::contains(const QString &text) const
{
    for (const QString &message : messages()) {
        if (message.contains(text))
            return true;
    }
    return false;
}

} // namespace geotest
