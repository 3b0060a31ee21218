#pragma once

#include "web/curl_easy.h"
#include "web/curl_perform.h"
#include "web/http_request.h"
#include "web/transfer_limits.h"

#include <optional>

// The request object on libcurl: one easy handle for the object's whole life, so that its requests
// reuse their connections. send() waits without freezing the window (see waitWhilePainting).
class CurlHttpRequest final : public HttpRequest {
public:
    explicit CurlHttpRequest(const TransferLimits& limits = {});
    ~CurlHttpRequest() override;

    // Throws RuntimeError for async true: only synchronous requests are supported.
    void open(const QString& method, const QString& url, bool async = false, const QString& user = {},
              const QString& password = {}) override;
    // Throws RuntimeError before open(), after send(), or for a name or value that would break the header line.
    void setRequestHeader(const QString& name, const QString& value) override;
    // A text body goes out as UTF-8, labelled text/plain unless a Content-Type was set.
    void send(const std::optional<QString>& body = std::nullopt) override;
    // Empty before the first response and after a failed request.
    QString responseText() const override;
    QByteArray responseBody() const override { return response_.body; }
    int status() const override;
    QString statusText() const override;
    QString getResponseHeader(const QString& name) const override;

private:
    CurlEasy easy_;
    TransferLimits limits_;
    std::optional<CurlRequest> opened_;
    CurlResponse response_;
    mutable std::optional<QString> responseText_;
};
