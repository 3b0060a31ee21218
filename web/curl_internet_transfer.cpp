/*
 * Fetches a document with a GET and keeps the response, so that its headers and status can be read
 * after OpenURL() until Cancel() or the next OpenURL() clears them.
 */
#include "web/curl_internet_transfer.h"

TransferLimits watchTransferLimits() {
    TransferLimits limits;
    // Whole seconds only: a total of 30500 ms would give 30 s.
    limits.lowSpeedTime = std::chrono::duration_cast<std::chrono::seconds>(limits.totalTimeout);
    return limits;
}

CurlInternetTransfer::CurlInternetTransfer(const TransferLimits& limits)
    : limits_(limits) {}

CurlInternetTransfer::~CurlInternetTransfer() = default;

QByteArray CurlInternetTransfer::OpenURL(const QString& url, const RequestHeaders& requestHeaders,
                                         const KnownVersion& known) {
    // Cleared first, so a refused header or a failed transfer leaves nothing of the previous check
    // behind.
    response_ = {};
    CurlRequest request;
    request.url = url.toUtf8();
    for (const auto& [name, value] : requestHeaders)
        appendRequestHeader(request, name.toUtf8(), value.toUtf8());
    // This only tells the transfer when to stop reading; the conditional headers themselves must
    // come in requestHeaders. One non-empty value is enough.
    if (!known.lastModified.isEmpty() || !known.etag.isEmpty())
        request.stopIfUnchanged = CurlRequest::KnownVersion{known.lastModified, known.etag};
    response_ = performCurlRequest(easy_, request, limits_);
    return response_.body;
}

QString CurlInternetTransfer::GetHeader(const QString& name) {
    return headerValueText(GetHeaderBytes(name));
}

QByteArray CurlInternetTransfer::GetHeaderBytes(const QString& name) {
    return response_.headers.value(name.toLatin1());
}

int CurlInternetTransfer::ResponseCode() const {
    return response_.status();
}

QString CurlInternetTransfer::ResponseReason() const {
    return headerValueText(response_.headers.reason());
}

void CurlInternetTransfer::Cancel() {
    response_ = {};
}
