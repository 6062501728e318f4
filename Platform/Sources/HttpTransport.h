#pragma once

#include "Platform/HttpClient.h"

namespace platform {

// What an HttpClient does, behind its face: the transfers over Qt's network access manager,
// which live in a module of their own (see HttpClient.cpp). Same threads and promises as
// HttpClient's; the client passes its limits with each request (for get(), the lower of its own
// and the caller's).
class HttpTransport {
public:
    virtual ~HttpTransport() = default;
    virtual void download(const QUrl &url, const QString &destination, HttpClient::Completion completion,
                          int timeoutMs, qint64 maxBytes) = 0;
    virtual void get(const QUrl &url, qint64 maxBytes, HttpClient::ReplyCompletion completion,
                     int timeoutMs) = 0;
};

} // namespace platform

// The module's one entry: a new transport, owned by the caller.
platform::HttpTransport *zaltMakeHttpTransport();
