#pragma once

#include "common/runtime_error.h"
#include "web/internet_transfer.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

// One answer of the scripted transfer: a response, or an error thrown by OpenURL.
struct ScriptedAnswer {
    int status = 200;
    QString reason = QStringLiteral("OK");
    QList<QPair<QString, QString>> headers{};
    std::optional<RuntimeError> error{};
    // Runs inside OpenURL, while the request is "on the wire".
    std::function<void()> during{};
};

// Answers that tests of the change watch script again and again.
namespace scripted {
// A 200 with a Last-Modified header, and an ETag when one is given.
ScriptedAnswer modifiedAt(const QString& lastModified, const QString& etag = {});
ScriptedAnswer status(int code, const QString& reason, const QList<QPair<QString, QString>>& headers = {});
// OpenURL throws a transfer error with this description.
ScriptedAnswer failing(const QString& description);
} // namespace scripted

// A transfer that answers from a script and records what it was asked. The last answer repeats.
class ScriptedTransfer final : public InternetTransfer {
public:
    struct Request {
        QString url;
        RequestHeaders headers;
        KnownVersion known;
        // Value of a request header by name; empty when absent.
        QString header(const QString& name) const;
    };

    QByteArray OpenURL(const QString& url, const RequestHeaders& requestHeaders = {},
                       const KnownVersion& known = {}) override;
    QString GetHeader(const QString& name) override;
    // The scripted value's UTF-8.
    QByteArray GetHeaderBytes(const QString& name) override { return GetHeader(name).toUtf8(); }
    int ResponseCode() const override { return current_ ? current_->status : 0; }
    QString ResponseReason() const override { return current_ ? current_->reason : QString(); }
    void Cancel() override;

    QList<ScriptedAnswer> answers;
    QList<Request> requests;
    int cancelCalls = 0;

private:
    std::optional<ScriptedAnswer> current_;
};
