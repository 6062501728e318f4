#pragma once

// Shared pieces of the place-name tests: a fake GeoNames service over the fixture files, a
// service pointed at it, and a capture of the engine's log.
#include "../interface/EngineTestSupport.h"
#include "FixtureServer.h"
#include "GeoNamesService.h"

#include <QStringList>
#include <memory>
#include <mutex>

namespace geotest {

inline const QString kAccount = QStringLiteral("zalt-test");

// Answers like GeoNames for London, Paris and "Nowhere" (a point whose zone the platform does
// not know); other places are not found, other points are at sea.
Response fakeGeoNames(const Request &request);

// A server of fakeGeoNames; listening, or the test fails.
std::unique_ptr<FixtureServer> startFakeGeoNames();

// A service at `baseUrl` with the one test account.
std::shared_ptr<zalt::GeoNamesService> serviceAt(const QUrl &baseUrl);

// Runs the main loop for `milliseconds` (a timer, not a sleep): long enough for the fixture
// server's replies and for look-ups that would come late.
void waitMilliseconds(enginetest::MainLoop &loop, qint64 milliseconds);

// Collects the engine log's messages while it lives (any thread); one at a time.
class LogCapture {
public:
    LogCapture();
    ~LogCapture();
    QStringList messages() const;
    bool contains(const QString &text) const;

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);
    QtMessageHandler m_previous = nullptr;
};

} // namespace geotest
