#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>

// The transfer behind the change watch: a synchronous request whose response headers are read by
// name. Every failure is thrown as RuntimeError.
class InternetTransfer {
public:
    // Extra request headers, name and value; values never hold line breaks.
    using RequestHeaders = QList<QPair<QString, QString>>;
    // The version of the document the caller has: the previous answer's headers as it sent their bytes.
    struct KnownVersion {
        QByteArray lastModified;
        QByteArray etag;
    };

    virtual ~InternetTransfer() = default;

    // Requests the address (no scheme means http) with the given extra headers and returns the
    // document. A complete response counts as success whatever its status. A 2xx answer whose
    // Last-modified and ETag show the known version again is not read past its headers: its
    // document is empty (a server that ignores conditional requests then costs no download).
    virtual QByteArray OpenURL(const QString& url, const RequestHeaders& requestHeaders = {},
                               const KnownVersion& known = {}) = 0;
    // Value of a header of the last response, matched case-insensitively; empty when absent.
    virtual QString GetHeader(const QString& name) = 0;
    // The same value as the bytes the server sent, for comparing it: text cannot tell every two apart.
    virtual QByteArray GetHeaderBytes(const QString& name) = 0;
    // Status code of the last response; 0 before any.
    virtual int ResponseCode() const = 0;
    // Reason phrase of the last response ("Service Unavailable").
    virtual QString ResponseReason() const = 0;
    // Ends the current request and forgets its response.
    virtual void Cancel() = 0;
};
