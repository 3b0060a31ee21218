#include "web/curl_http_request.h"

#include "text/runtime_error.h"

// Placeholder until the libcurl request lands: every request fails.
CurlHttpRequest::CurlHttpRequest() = default;
CurlHttpRequest::~CurlHttpRequest() = default;

void CurlHttpRequest::open(const QString&, const QString&, bool, const QString&, const QString&) {}

void CurlHttpRequest::setRequestHeader(const QString&, const QString&) {}

void CurlHttpRequest::send(const std::optional<QString>&) {
    throw RuntimeError(RuntimeError::Domain::Curl, 1, QStringLiteral("HTTP requests are not available yet"));
}

QString CurlHttpRequest::responseText() const {
    return {};
}

int CurlHttpRequest::status() const {
    return 0;
}

QString CurlHttpRequest::statusText() const {
    return {};
}

QString CurlHttpRequest::getResponseHeader(const QString&) const {
    return {};
}
