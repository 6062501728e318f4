/*
 * Turns the request targets the local test server records into a path and ordered, form-decoded
 * parameters, and builds a fake GeoNames on top of that. fakeGeoNames picks a fixture file by path
 * and by the q or lat parameter, startServer puts such a function behind a LocalHttpServer, and
 * serviceAt points a GeoNamesService at it with the test account. A MainLoop is the shared
 * wake-up: the server's onRequest and the service's reply handler both notify it, so runUntil
 * re-checks its condition.
 */
#include "GeoTestSupport.h"

#include "Places/GeoNamesManager.h"
#include "Platform/HttpClient.h"

#include <QFile>
#include <QTimer>

#include <gtest/gtest.h>

namespace geotest {

namespace {

QString formDecoded(QByteArray part)
{
    // "+" is replaced before percent-decoding, so an escaped "%2B" stays a plus: "C%2B%2B+Town"
    // reads "C++ Town".
    part.replace('+', ' ');
    return QString::fromUtf8(QByteArray::fromPercentEncoding(part));
}

// Not from __FILE__: a compiler cache may make that path relative to the build folder.
QString fixtureFolder()
{
    return QStringLiteral(ZALT_GEO_FIXTURES_DIR);
}

} // namespace

// Returns the first pair with that key, so a repeated key such as a second username is not seen
// here; only a test that counts pairs catches it.
std::optional<QString> Request::parameter(const QString &key) const
{
    for (const auto &[name, value] : query) {
        if (name == key)
            return value;
    }
    return std::nullopt;
}

Request readRequest(const QUrl &target)
{
    Request request;
    request.path = target.path();
    // The query is taken fully encoded, so "&" and "=" inside a value are still escaped when it is
    // split; decoding comes after. Empty pieces from "&&" or a trailing "&" are skipped, and a
    // piece with no "=" becomes a key with an empty value.
    for (const QByteArray &pair : target.query(QUrl::FullyEncoded).toLatin1().split('&')) {
        if (pair.isEmpty())
            continue;
        const qsizetype equals = pair.indexOf('=');
        request.query.append({formDecoded(equals < 0 ? pair : pair.left(equals)),
                              formDecoded(equals < 0 ? QByteArray() : pair.mid(equals + 1))});
    }
    return request;
}

QList<Request> requestsOf(const LocalHttpServer &server)
{
    QList<Request> requests;
    for (const QUrl &target : server.requestTargets())
        requests.append(readRequest(target));
    return requests;
}

QStringList pathsOf(const LocalHttpServer &server)
{
    QStringList paths;
    for (const QUrl &target : server.requestTargets())
        paths.append(target.path());
    return paths;
}

QByteArray fixture(const QString &name)
{
    QFile file(fixtureFolder() + u'/' + name);
    // A missing or unreadable fixture gives an empty body rather than a failure.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

Reply fakeGeoNames(const QUrl &target)
{
    const Request request = readRequest(target);
    // Any other account, or no username at all, gets the service's own error fixture.
    if (request.parameter(QStringLiteral("username")) != kAccount)
        return {200, fixture(QStringLiteral("status-no-account.json"))};
    // Paths are matched by their end, so a base address with a path such as "/geo/" still reaches
    // these answers.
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
    return {404, QByteArray("not found\n")};
}

std::unique_ptr<LocalHttpServer> startServer(std::function<Reply(const QUrl &target)> answer)
{
    // The folder is never read: every request gets an answer of its own.
    auto server = std::make_unique<LocalHttpServer>(fixtureFolder());
    // The server's handler returns an optional; this one always holds a reply.
    server->respond = [answer = std::move(answer)](const QUrl &target) -> std::optional<Reply> {
        return answer(target);
    };
    EXPECT_TRUE(server->isListening());
    return server;
}

std::unique_ptr<LocalHttpServer> startFakeGeoNames(enginetest::MainLoop &loop)
{
    std::unique_ptr<LocalHttpServer> server = startServer(fakeGeoNames);
    // The loop is held by reference, so the server must be destroyed before the loop.
    server->onRequest = [&loop](const QString &) { loop.notify(); };
    return server;
}

zalt::ZaltEngineOptions optionsAt(const QUrl &baseUrl)
{
    zalt::ZaltEngineOptions options;
    options.placeNames.baseUrl = baseUrl;
    options.placeNames.usernames = {kAccount};
    options.httpClient = std::make_shared<platform::HttpClient>();
    return options;
}

std::shared_ptr<zalt::GeoNamesService> serviceAt(const QUrl &baseUrl, enginetest::MainLoop &loop)
{
    const zalt::ZaltEngineOptions options = optionsAt(baseUrl);
    auto service = std::make_shared<zalt::GeoNamesService>(options.placeNames, options.httpClient);
    // Held by reference too: the service must not handle a reply after the loop is gone.
    service->setOnReplyHandled([&loop] { loop.notify(); });
    return service;
}

void finishLookUps(enginetest::MainLoop &loop, zalt::GeoNamesManager &manager)
{
    manager.stop();
    const std::shared_ptr<zalt::GeoNamesService> service = manager.service();
    // Stopping first means no new request can start while the loop waits for the count to reach
    // zero.
    EXPECT_TRUE(loop.runUntil([&] { return service->requestsUnderWay() == 0; }));
    // The finished replies go in this turn of the loop, with what their handlers held.
    enginetest::MainLoop::drain();
    // Objects scheduled with deleteLater are deleted now rather than at some later turn of the
    // loop.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void waitMilliseconds(enginetest::MainLoop &loop, qint64 milliseconds)
{
    bool elapsed = false;
    // The timer sets the flag and wakes the loop, so runUntil returns after about `milliseconds`
    // while replies keep being handled in between.
    QTimer::singleShot(milliseconds, [&] {
        elapsed = true;
        loop.notify();
    });
    loop.runUntil([&] { return elapsed; });
}

} // namespace geotest
