/*
 * Each download or get is handed to a transport created at construction, along with the client's
 * timeout and byte limit.
 */
#include "HttpTransport.h"

#include <algorithm>

namespace platform {

HttpClient::HttpClient() : m_transport(zaltMakeHttpTransport())
{
}

HttpClient::~HttpClient() = default;

void HttpClient::download(const QUrl &url, const QString &destination, Completion completion)
{
    m_transport->download(url, destination, std::move(completion), m_timeoutMs, m_maxBytes);
}

void HttpClient::get(const QUrl &url, qint64 maxBytes, ReplyCompletion completion)
{
    // A caller's maxBytes can lower the client's own limit but never raise it.
    m_transport->get(url, std::min(maxBytes, m_maxBytes), std::move(completion), m_timeoutMs);
}

} // namespace platform
