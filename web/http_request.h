#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

// The request object behind the web client: one request at a time, each open() discarding the
// previous request and its response. Every failure is thrown as RuntimeError.
class HttpRequest {
public:
    virtual ~HttpRequest() = default;

    // Starts a new request; only synchronous requests (async false) are supported.
    virtual void open(const QString& method, const QString& url, bool async = false, const QString& user = {},
                      const QString& password = {}) = 0;
    // Adds a header to the opened request; call between open() and send().
    virtual void setRequestHeader(const QString& name, const QString& value) = 0;
    // Sends the opened request and returns when the whole response has arrived or the request failed.
    virtual void send(const std::optional<QString>& body = std::nullopt) = 0;
    // Body of the last response decoded to text.
    virtual QString responseText() const = 0;
    // Body of the last response as the bytes that arrived (decompressed); empty before any response.
    virtual QByteArray responseBody() const = 0;
    // HTTP status of the last response; 0 before any response.
    virtual int status() const = 0;
    // Reason phrase of the last response ("Not Found").
    virtual QString statusText() const = 0;
    // Value of a header of the last response, matched case-insensitively; empty when absent.
    virtual QString getResponseHeader(const QString& name) const = 0;
};

// Makes a new request object: one for every web client.
using HttpRequestFactory = std::function<std::unique_ptr<HttpRequest>()>;
