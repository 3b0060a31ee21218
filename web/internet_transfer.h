#pragma once

#include <QByteArray>
#include <QString>

// The transfer behind the change watch: a synchronous request whose response headers are read by
// name. Every failure is thrown as RuntimeError.
class InternetTransfer {
public:
    virtual ~InternetTransfer() = default;

    // Requests the address (no scheme means http) and returns the document.
    virtual QByteArray OpenURL(const QString& url) = 0;
    // Value of a header of the last response, matched case-insensitively; empty when absent.
    virtual QString GetHeader(const QString& name) = 0;
    // Ends the current request and releases its connection.
    virtual void Cancel() = 0;
};
