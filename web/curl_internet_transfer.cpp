#include "web/curl_internet_transfer.h"

#include "text/runtime_error.h"

// Placeholder until the libcurl transfer lands: every request fails.
CurlInternetTransfer::CurlInternetTransfer() = default;
CurlInternetTransfer::~CurlInternetTransfer() = default;

QByteArray CurlInternetTransfer::OpenURL(const QString&) {
    throw RuntimeError(RuntimeError::Domain::Curl, 1, QStringLiteral("HTTP requests are not available yet"));
}

QString CurlInternetTransfer::GetHeader(const QString&) {
    return {};
}

void CurlInternetTransfer::Cancel() {}
