#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// A header value as text: UTF-8 where its bytes are valid UTF-8, otherwise one character a byte.
// Only for showing a value: two different values can read the same, so values are compared as bytes.
QString headerValueText(const QByteArray& value);

// The status line and headers of the last response, fed line by line from libcurl's header
// callback. A new status line forgets everything before it, so after redirects, a 100 Continue or a
// proxy's CONNECT answer only the final response counts.
class ResponseHeaders {
public:
    // Takes one raw header line as libcurl delivers it, line ending included.
    void addLine(const QByteArray& rawLine);

    int status() const { return status_; }
    // Reason phrase of the status line ("Not Found"); empty for HTTP/2 and later.
    const QByteArray& reason() const { return reason_; }
    const QList<QPair<QByteArray, QByteArray>>& fields() const { return fields_; }
    // Every value of the named header, in order, matched case-insensitively.
    QList<QByteArray> values(const QByteArray& name) const;
    // The values of the named header joined by ", " (as a browser's request object does); empty when absent.
    QByteArray value(const QByteArray& name) const;

private:
    int status_ = 0;
    QByteArray reason_;
    QList<QPair<QByteArray, QByteArray>> fields_;
};
