#pragma once

#include "web/curl_easy.h"
#include "web/curl_perform.h"
#include "web/internet_transfer.h"
#include "web/transfer_limits.h"

// The bounds of a check: those of every request, except that a silent server is given the whole
// time of the request to answer. A slow feed then answers late instead of failing every check.
TransferLimits watchTransferLimits();

// The change watch's transfer on libcurl: one handle for the window's life, so that every check
// after the first reuses its connection.
class CurlInternetTransfer final : public InternetTransfer {
public:
    explicit CurlInternetTransfer(const TransferLimits& limits = watchTransferLimits());
    ~CurlInternetTransfer() override;

    QByteArray OpenURL(const QString& url, const RequestHeaders& requestHeaders = {},
                       const KnownVersion& known = {}) override;
    QString GetHeader(const QString& name) override;
    QByteArray GetHeaderBytes(const QString& name) override;
    int ResponseCode() const override;
    QString ResponseReason() const override;
    // Forgets the last response; the handle keeps its connection for the next check.
    void Cancel() override;

private:
    TransferLimits limits_;
    CurlEasy easy_;
    CurlResponse response_;
};
