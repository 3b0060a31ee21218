#pragma once

#include "common/runtime_error.h"
#include "web/curl_easy.h"
#include "web/response_headers.h"
#include "web/transfer_limits.h"

#include <QByteArray>
#include <QList>
#include <QPair>

#include <optional>

// One HTTP request as libcurl is to send it.
struct CurlRequest {
    QByteArray method = "GET";
    // An address without a scheme is taken as http.
    QByteArray url;
    QList<QPair<QByteArray, QByteArray>> headers;
    // Sent as the body (with Content-Length) when present, whatever the method.
    std::optional<QByteArray> body;
    // Basic credentials; none when the user is empty.
    QByteArray user;
    QByteArray password;
    // The version of the document the caller has. A 2xx answer whose headers show this version
    // again (the server ignored the conditional headers) is not read past its headers.
    struct KnownVersion {
        // Each non-empty value must equal the answer's; at least one must be non-empty.
        QByteArray lastModified;
        QByteArray etag;
    };
    std::optional<KnownVersion> stopIfUnchanged;
};

// The final response to a request: its status line, its own headers and its decompressed body.
struct CurlResponse {
    ResponseHeaders headers;
    QByteArray body;
    // True when the body was left unread because the headers showed the known version.
    bool bodySkipped = false;
    int status() const { return headers.status(); }
};

// "Tovrin/<version> (+<product page>)", sent as the User-Agent of every request.
QByteArray programUserAgent();

// Whether a header can go on the wire as one line: a token name, and a value without a line break
// or NUL that would end the line early or start a header of its own.
bool isSafeRequestHeader(const QByteArray& name, const QByteArray& value);

// Adds a header to request; one that is not safe (see above) is an invalid-argument RuntimeError.
void appendRequestHeader(CurlRequest& request, const QByteArray& name, const QByteArray& value);

// Performs request on easy (keeping easy's connections for the next request) within limits and
// returns the complete response, whatever its status. Does not freeze the GUI when called on its
// thread (see waitWhilePainting); a close of the main window or a quit during the wait ends the
// request at once (see isCancelledRequest). Throws RuntimeError (domain Curl, libcurl's code) with a
// readable description when the request fails: "Could not resolve host: nosuch.example",
// "Response larger than 16 MiB", "Operation timed out after 30000 milliseconds with 0 bytes received".
// A redirect from a public server into the user's machine or network (see TransferLimits::isLocalServer)
// is refused before anything is sent there: "Refused a redirect from a server on the internet to
// 127.0.0.1:8080 on this computer or its local network".
CurlResponse performCurlRequest(CurlEasy& easy, const CurlRequest& request, const TransferLimits& limits = {});

// Whether error is the end of a request that the user's close or quit cut short (a user-interrupt
// RuntimeError): not a failure to report.
bool isCancelledRequest(const RuntimeError& error);
