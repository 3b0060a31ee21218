/*
 * Carries one request at a time through open(), setRequestHeader() and send(), in that order.
 * open() builds a fresh pending request and clears the previous answer; send() takes the pending
 * request out and runs it on the object's own handle. The accessors then read the stored response,
 * whose text is decoded on first use and kept until the next open().
 */
#include "web/curl_http_request.h"

#include "common/runtime_error.h"
#include "web/response_decoder.h"

namespace {

RuntimeError invalidState(const char* what) {
    return {RuntimeError::Domain::Http, RuntimeError::InvalidArgument, QString::fromLatin1(what)};
}

bool hasHeader(const CurlRequest& request, const QByteArray& name) {
    for (const auto& header : request.headers)
        if (header.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

CurlHttpRequest::CurlHttpRequest(const TransferLimits& limits)
    : limits_(limits) {}

CurlHttpRequest::~CurlHttpRequest() = default;

void CurlHttpRequest::open(const QString& method, const QString& url, bool async, const QString& user,
                           const QString& password) {
    if (async)
        throw invalidState("Only synchronous requests are supported");
    CurlRequest request;
    request.method = method.toUtf8().toUpper();
    request.url = url.toUtf8();
    request.user = user.toUtf8();
    request.password = password.toUtf8();
    opened_ = std::move(request);
    response_ = {};
    responseText_.reset();
}

void CurlHttpRequest::setRequestHeader(const QString& name, const QString& value) {
    if (!opened_)
        throw invalidState("setRequestHeader needs an opened request");
    appendRequestHeader(*opened_, name.toUtf8(), value.toUtf8().trimmed());
}

void CurlHttpRequest::send(const std::optional<QString>& body) {
    if (!opened_)
        throw invalidState("send needs an opened request");
    CurlRequest request = std::move(*opened_);
    // Moving out of an optional leaves it engaged, so this reset is what makes a second send()
    // throw. It comes before the transfer, so a failed request needs a new open() too.
    opened_.reset();
    if (body) {
        request.body = body->toUtf8();
        // Names are compared without regard to case, so a caller's "content-type" also keeps the
        // default label out.
        if (!hasHeader(request, "Content-Type"))
            request.headers.append({QByteArrayLiteral("Content-Type"), QByteArrayLiteral("text/plain;charset=UTF-8")});
    }
    // If this throws, response_ stays as open() left it, empty.
    response_ = performCurlRequest(easy_, request, limits_);
}

QString CurlHttpRequest::responseText() const {
    if (!responseText_)
        responseText_ = decodeResponseBody(response_.body, response_.headers.value("Content-Type"));
    return *responseText_;
}

int CurlHttpRequest::status() const {
    return response_.status();
}

QString CurlHttpRequest::statusText() const {
    return QString::fromLatin1(response_.headers.reason());
}

QString CurlHttpRequest::getResponseHeader(const QString& name) const {
    return QString::fromLatin1(response_.headers.value(name.toLatin1()));
}
