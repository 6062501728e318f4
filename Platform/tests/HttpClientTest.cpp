// What a client does when it outlives the application that made its manager.
#include "Platform/HttpClient.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace {

// A queued call that holds the last reference to a client is dropped, unrun, as the application
// goes; the client's manager went before it with the application's children.
void dropTheLastReferenceWhileTheApplicationIsDestroyed()
{
    int argc = 1;
    char name[] = "http-client-test";
    char *argv[] = {name, nullptr};
    auto application = std::make_unique<QCoreApplication>(argc, argv);
    auto client = std::make_shared<platform::HttpClient>();
    QMetaObject::invokeMethod(
        application.get(), [client] {}, Qt::QueuedConnection);
    client.reset();
    application.reset();
    std::fprintf(stderr, "application gone\n");
    std::exit(0);
}

TEST(HttpClientTest, ALastReferenceDroppedWhileTheApplicationIsDestroyedEndsQuietly)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(dropTheLastReferenceWhileTheApplicationIsDestroyed(), ::testing::ExitedWithCode(0),
                "application gone");
}

} // namespace
