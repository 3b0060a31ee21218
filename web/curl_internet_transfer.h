#pragma once

#include "web/internet_transfer.h"

// The change watch's transfer on libcurl.
class CurlInternetTransfer final : public InternetTransfer {
public:
    CurlInternetTransfer();
    ~CurlInternetTransfer() override;

    QByteArray OpenURL(const QString& url, const RequestHeaders& requestHeaders) override;
    QString GetHeader(const QString& name) override;
    int ResponseCode() const override;
    QString ResponseReason() const override;
    void Cancel() override;
};
