#pragma once

#include "web/internet_transfer.h"

// The change watch's transfer on libcurl.
class CurlInternetTransfer final : public InternetTransfer {
public:
    CurlInternetTransfer();
    ~CurlInternetTransfer() override;

    QByteArray OpenURL(const QString& url) override;
    QString GetHeader(const QString& name) override;
    void Cancel() override;
};
