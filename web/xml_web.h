#pragma once

#include "web/http_request.h"

#include <QString>
#include <QStringList>

#include <memory>

// A small reusable HTTP client: fetches the text at an address and submits form fields.
// It looks at no HTTP status (callers that must, ask request()); failures reach the caller as RuntimeError.
class clsXMLWeb {
public:
    // A client on the program's own request object.
    clsXMLWeb();
    explicit clsXMLWeb(std::unique_ptr<HttpRequest> requestObject);
    ~clsXMLWeb();

    // Address of the last request this client began; empty before the first.
    QString URL() const;
    // GET of URLString with its surrounding spaces removed, with accept as its Accept header when not
    // empty; the response body as text.
    QString GetDataAsString(const QString& URLString, const QString& accept = {});
    // GetDataAsString's request; the response body as the bytes that arrived, for a caller that decodes it itself.
    QByteArray GetDataAsBytes(const QString& URLString, const QString& accept = {});
    // SubmitMethod 1: POST of the fields as a form body; 2: GET of URLString & "?" & the fields, the full
    // address also sent as body; other: no request, the previous response's text. Fields are
    // percent-encoded (see buildFormText), which also names the errors of a bad field list.
    QString SubmitDataAsString(const QString& URLString, int SubmitMethod, const QStringList& FormInputArray,
                               const QStringList& FormValueArray);

    // The request object, for callers that must look at the status or headers of the last response.
    const HttpRequest& request() const { return *requestObject_; }

private:
    void get(const QString& URLString, const QString& accept);
    QString postForm(const QString& URLString, const QStringList& names, const QStringList& values);
    QString getWithQuery(const QString& URLString, const QStringList& names, const QStringList& values);

    std::unique_ptr<HttpRequest> requestObject_;
    QString lastURL_;
};
