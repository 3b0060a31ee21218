#include "web/curl_internet_transfer.h"

#include "text/runtime_error.h"

// Placeholder until the libcurl transfer lands: every request fails.
CurlInternetTransfer::CurlInternetTransfer() = default;
CurlInternetTransfer::~CurlInternetTransfer() = default;

QByteArray CurlInternetTransfer::OpenURL(const QString&, const RequestHeaders&) {
    throw RuntimeError(RuntimeError::Domain::Curl, 1, QStringLiteral("HTTP requests are not available yet"));
}

QString CurlInternetTransfer::GetHeader(const QString&) {
    return {};
}

int CurlInternetTransfer::ResponseCode() const {
    return 0;
}

QString CurlInternetTransfer::ResponseReason() const {
    return {};
}

void CurlInternetTransfer::Cancel() {}
