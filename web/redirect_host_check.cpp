#include "web/redirect_host_check.h"

#include "web/server_address.h"

#include <curl/curl.h>

#include <memory>

namespace {

struct UrlParts {
    QByteArray scheme;
    QByteArray host;
    QByteArray port;
};

// The parts of an absolute address as libcurl reads them; nothing for one it cannot read.
std::optional<UrlParts> urlParts(const QByteArray& url) {
    const std::unique_ptr<CURLU, decltype(&curl_url_cleanup)> handle(curl_url(), curl_url_cleanup);
    if (!handle || curl_url_set(handle.get(), CURLUPART_URL, url.constData(), 0) != CURLUE_OK)
        return std::nullopt;
    const auto part = [&handle](CURLUPart which, unsigned int flags = 0) {
        char* text = nullptr;
        if (curl_url_get(handle.get(), which, &text, flags) != CURLUE_OK)
            return QByteArray();
        const QByteArray value(text);
        curl_free(text);
        return value;
    };
    return UrlParts{part(CURLUPART_SCHEME), part(CURLUPART_HOST), part(CURLUPART_PORT, CURLU_DEFAULT_PORT)};
}

bool environmentHolds(const char* name) {
    return !qEnvironmentVariableIsEmpty(name);
}

} // namespace

bool proxyConfiguredFor(const QByteArray& scheme) {
    // libcurl reads only the lower-case name for http: a CGI program's HTTP_PROXY comes from a request.
    if (scheme == "http" && environmentHolds("http_proxy"))
        return true;
    if (scheme == "https" && (environmentHolds("https_proxy") || environmentHolds("HTTPS_PROXY")))
        return true;
    return environmentHolds("all_proxy") || environmentHolds("ALL_PROXY");
}

std::optional<QString> RedirectHostCheck::refusal(const QByteArray& url) {
    // An address libcurl cannot read has no host, which counts as local: the check fails closed.
    const UrlParts parts = urlParts(url).value_or(UrlParts{});
    if (!isLocalHostName(parts.host)) {
        reachedPublicName_ = true;
        return std::nullopt;
    }
    if (!reachedPublicName_)
        return std::nullopt;
    return QString::fromUtf8(parts.host + ':' + parts.port);
}
