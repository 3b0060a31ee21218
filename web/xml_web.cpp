#include "web/xml_web.h"

#include "web/curl_http_request.h"

clsXMLWeb::clsXMLWeb()
    : requestObject_(std::make_unique<CurlHttpRequest>()) {}

clsXMLWeb::clsXMLWeb(std::unique_ptr<HttpRequest> requestObject)
    : requestObject_(std::move(requestObject)) {}

clsXMLWeb::~clsXMLWeb() = default;

QString clsXMLWeb::URL() const {
    return lastURL_;
}

QString clsXMLWeb::GetDataAsString(const QString& URLString) {
    lastURL_ = URLString;
    requestObject_->open(QStringLiteral("GET"), lastURL_);
    requestObject_->send();
    return requestObject_->responseText();
}

QString clsXMLWeb::SubmitDataAsString(const QString&, int, const QStringList&, const QStringList&) {
    return requestObject_->responseText();
}
