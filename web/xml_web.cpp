/*
 * Wraps one HttpRequest that each call reuses, so request() and an unknown SubmitMethod both look
 * at the last exchange. Requests run in a fixed order: record the address in lastURL_, open, set
 * headers, send, then read the answer from the request object. The two fetching methods share
 * get() and differ only in how they read the response; SubmitDataAsString picks between a POST and
 * a GET by number.
 */
#include "web/xml_web.h"

#include "text/ascii_text.h"
#include "web/curl_http_request.h"
#include "web/form_text.h"

namespace {

const QString formContentType = QStringLiteral("application/x-www-form-urlencoded");

} // namespace

clsXMLWeb::clsXMLWeb()
    : requestObject_(std::make_unique<CurlHttpRequest>()) {}

clsXMLWeb::clsXMLWeb(std::unique_ptr<HttpRequest> requestObject)
    : requestObject_(std::move(requestObject)) {}

clsXMLWeb::~clsXMLWeb() = default;

QString clsXMLWeb::URL() const {
    return lastURL_;
}

QString clsXMLWeb::GetDataAsString(const QString& URLString, const QString& accept) {
    get(URLString, accept);
    return requestObject_->responseText();
}

QByteArray clsXMLWeb::GetDataAsBytes(const QString& URLString, const QString& accept) {
    get(URLString, accept);
    return requestObject_->responseBody();
}

void clsXMLWeb::get(const QString& URLString, const QString& accept) {
    // Only the space character goes: tabs and line breaks around an address stay.
    lastURL_ = text::trimSpaces(URLString);
    // lastURL_ is already set here, so URL() names this address even if open or send throws.
    requestObject_->open(QStringLiteral("GET"), lastURL_);
    if (!accept.isEmpty())
        requestObject_->setRequestHeader(QStringLiteral("Accept"), accept);
    requestObject_->send();
}

QString clsXMLWeb::SubmitDataAsString(const QString& URLString, int SubmitMethod, const QStringList& FormInputArray,
                                      const QStringList& FormValueArray) {
    switch (SubmitMethod) {
    case 1:
        return postForm(URLString, FormInputArray, FormValueArray);
    case 2:
        return getWithQuery(URLString, FormInputArray, FormValueArray);
    default:
        // No request: the answer to this client's previous request.
        return requestObject_->responseText();
    }
}

QString clsXMLWeb::postForm(const QString& URLString, const QStringList& names, const QStringList& values) {
    // Unlike in get(), the address is used as given, surrounding spaces included.
    lastURL_ = URLString;
    requestObject_->open(QStringLiteral("POST"), URLString);
    requestObject_->setRequestHeader(QStringLiteral("Content-Type"), formContentType);
    // Built once the request is open: if buildFormText throws on a bad field list, URL() already
    // names this address and nothing is sent.
    const QString form = buildFormText(names, values);
    requestObject_->send(form);
    return requestObject_->responseText();
}

// The address is built first, so if buildFormText throws, URL() still gives the previous address
// and the request object is untouched.
QString clsXMLWeb::getWithQuery(const QString& URLString, const QStringList& names, const QStringList& values) {
    // The "?" goes in even after an existing query.
    const QString fullAddress = URLString + u'?' + buildFormText(names, values);
    lastURL_ = fullAddress;
    requestObject_->open(QStringLiteral("GET"), fullAddress);
    requestObject_->setRequestHeader(QStringLiteral("Content-Type"), formContentType);
    requestObject_->send(fullAddress);
    return requestObject_->responseText();
}
