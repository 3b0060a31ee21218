#pragma once

#include "web/http_request.h"

// The request object on libcurl.
class CurlHttpRequest final : public HttpRequest {
public:
    CurlHttpRequest();
    ~CurlHttpRequest() override;

    void open(const QString& method, const QString& url, bool async = false, const QString& user = {},
              const QString& password = {}) override;
    void setRequestHeader(const QString& name, const QString& value) override;
    void send(const std::optional<QString>& body = std::nullopt) override;
    QString responseText() const override;
    int status() const override;
    QString statusText() const override;
    QString getResponseHeader(const QString& name) const override;
};
