// Qt's network library is loaded with the first client, not with the platform library.
//
// Linked directly, it brought Kerberos, GSSAPI, libproxy and their kin into every process at
// start (a third of a bare Qt program's start-up again), while zalt-eval and most documents never
// fetch anything. So the transfers live in a module of their own, next to this library, opened
// and looked up once, from any thread. A missing module stops the program at that first client,
// with the reason, as a missing link dependency stopped it at start before.
#include "HttpTransport.h"

#include <QtGlobal>

#include <algorithm>
#include <dlfcn.h>
#include <string>

namespace platform {

namespace {

using MakeTransport = HttpTransport *(*)();

MakeTransport transportMaker()
{
    static const MakeTransport make = [] {
        // The module lies in this library's folder.
        Dl_info self{};
        if (dladdr(reinterpret_cast<const void *>(&transportMaker), &self) == 0 || !self.dli_fname)
            qFatal("Cannot find the folder of the platform library");
        std::string path = self.dli_fname;
        path.erase(path.find_last_of('/') + 1);
        path += ZALT_HTTP_MODULE;
        void *module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!module)
            qFatal("Cannot load the network module (%s): %s", path.c_str(), dlerror());
        auto *maker = reinterpret_cast<MakeTransport>(dlsym(module, "zaltMakeHttpTransport"));
        if (!maker)
            qFatal("The network module (%s) has no zaltMakeHttpTransport", path.c_str());
        return maker;
    }();
    return make;
}

} // namespace

HttpClient::HttpClient() : m_transport(transportMaker()())
{
}

HttpClient::~HttpClient() = default;

void HttpClient::download(const QUrl &url, const QString &destination, Completion completion)
{
    m_transport->download(url, destination, std::move(completion), m_timeoutMs, m_maxBytes);
}

void HttpClient::get(const QUrl &url, qint64 maxBytes, ReplyCompletion completion)
{
    m_transport->get(url, std::min(maxBytes, m_maxBytes), std::move(completion), m_timeoutMs);
}

} // namespace platform
