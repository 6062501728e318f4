#pragma once

// Shared pieces of the place-name tests: a fake GeoNames service over the fixture files on the
// local test server, the requests it saw, and a service pointed at it.
#include "Places/GeoNamesService.h"
#include "support/LocalHttpServer.h"
#include "support/LogCapture.h"

#include <QList>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

#include "../interface/EngineTestSupport.h"

namespace zalt {
class GeoNamesManager;
}

namespace geotest {

using zalttest::LocalHttpServer;
using zalttest::LogCapture;
using Reply = LocalHttpServer::Reply;

inline const QString kAccount = QStringLiteral("zalt-test");

// A request as the server received it.
struct Request {
    QString path;
    // The query decoded as a form-reading server does ("+" is a space, then UTF-8
    // percent-decoding), key and value in order.
    QList<std::pair<QString, QString>> query;

    std::optional<QString> parameter(const QString &key) const;
};
Request readRequest(const QUrl &target);
QList<Request> requestsOf(const LocalHttpServer &server);
QStringList pathsOf(const LocalHttpServer &server);

// A fixture file of tests/geo/fixtures.
QByteArray fixture(const QString &name);

// Answers like GeoNames for London, Paris and "Nowhere" (a point whose zone the platform does
// not know); other places are not found, other points are at sea. Without the test account,
// the service's own error.
Reply fakeGeoNames(const QUrl &target);

// A local server (listening, or the test fails) answering every request with `answer`.
std::unique_ptr<LocalHttpServer> startServer(std::function<Reply(const QUrl &target)> answer);
// A local server of fakeGeoNames; every request it receives notifies `loop`.
std::unique_ptr<LocalHttpServer> startFakeGeoNames(enginetest::MainLoop &loop);

// What a program hands the engine for a service at `baseUrl` with the one test account: those
// place-name settings and an HTTP client of their own.
zalt::ZaltEngineOptions optionsAt(const QUrl &baseUrl);
// A service at `baseUrl` with the one test account; each reply it has handled notifies `loop`.
std::shared_ptr<zalt::GeoNamesService> serviceAt(const QUrl &baseUrl, enginetest::MainLoop &loop);

// Lets no look-up of `manager` start any more and runs the loop until none of its requests is
// under way, so that no reply outlives the test (or talks to the next test's server).
void finishLookUps(enginetest::MainLoop &loop, zalt::GeoNamesManager &manager);

// Runs the main loop for `milliseconds` (a timer, not a sleep): long enough for the local
// server's replies and for look-ups that would come late.
void waitMilliseconds(enginetest::MainLoop &loop, qint64 milliseconds);

} // namespace geotest
