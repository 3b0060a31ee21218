#include "web/curl_internet_transfer.h"

#include <QStringDecoder>

namespace {

// Header values are bytes: UTF-8 where they are valid UTF-8, otherwise one character a byte.
QString headerText(const QByteArray& value) {
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = utf8(value);
    return utf8.hasError() ? QString::fromLatin1(value) : text;
}

} // namespace

TransferLimits watchTransferLimits() {
    TransferLimits limits;
    limits.lowSpeedTime = std::chrono::duration_cast<std::chrono::seconds>(limits.totalTimeout);
    return limits;
}

CurlInternetTransfer::CurlInternetTransfer(const TransferLimits& limits)
    : limits_(limits) {}

CurlInternetTransfer::~CurlInternetTransfer() = default;

QByteArray CurlInternetTransfer::OpenURL(const QString& url, const RequestHeaders& requestHeaders,
                                         const KnownVersion& known) {
    response_ = {};
    CurlRequest request;
    request.url = url.toUtf8();
    for (const auto& [name, value] : requestHeaders)
        appendRequestHeader(request, name.toUtf8(), value.toUtf8());
    if (!known.lastModified.isEmpty() || !known.etag.isEmpty())
        request.stopIfUnchanged = CurlRequest::KnownVersion{known.lastModified.toUtf8(), known.etag.toUtf8()};
    response_ = performCurlRequest(easy_, request, limits_);
    return response_.body;
}

QString CurlInternetTransfer::GetHeader(const QString& name) {
    return headerText(response_.headers.value(name.toLatin1()));
}

int CurlInternetTransfer::ResponseCode() const {
    return response_.status();
}

QString CurlInternetTransfer::ResponseReason() const {
    return headerText(response_.headers.reason());
}

void CurlInternetTransfer::Cancel() {
    response_ = {};
}
