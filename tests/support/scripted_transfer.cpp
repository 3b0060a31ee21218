/*
 * Plays an InternetTransfer from a prepared list: OpenURL logs the request, picks an answer, and
 * either throws its error or keeps it as the current response, which the header and status getters
 * read until the next OpenURL or Cancel drops it.
 */
#include "tests/support/scripted_transfer.h"

namespace {

QString valueOf(const QList<QPair<QString, QString>>& headers, const QString& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

namespace scripted {

ScriptedAnswer modifiedAt(const QString& lastModified, const QString& etag) {
    ScriptedAnswer answer;
    answer.headers = {{QStringLiteral("Last-Modified"), lastModified}};
    if (!etag.isEmpty())
        answer.headers.append({QStringLiteral("ETag"), etag});
    return answer;
}

ScriptedAnswer status(int code, const QString& reason, const QList<QPair<QString, QString>>& headers) {
    ScriptedAnswer answer;
    answer.status = code;
    answer.reason = reason;
    answer.headers = headers;
    return answer;
}

ScriptedAnswer failing(const QString& description) {
    ScriptedAnswer answer;
    answer.error = RuntimeError(RuntimeError::Domain::Curl, 7, description);
    return answer;
}

} // namespace scripted

QString ScriptedTransfer::Request::header(const QString& name) const {
    return valueOf(headers, name);
}

QByteArray ScriptedTransfer::OpenURL(const QString& url, const RequestHeaders& requestHeaders,
                                     const KnownVersion& known) {
    requests.append({url, requestHeaders, known});
    // Cleared before during runs, so neither that callback nor a caller that catches the error
    // still sees the previous response.
    current_.reset();
    // With two or more answers the first is taken out; a single one is copied and stays, so it
    // repeats. An empty list gives the default answer, 200 OK without headers.
    const ScriptedAnswer answer = answers.size() > 1 ? answers.takeFirst() : answers.value(0);
    if (answer.during)
        answer.during();
    if (answer.error)
        throw *answer.error;
    current_ = answer;
    return {};
}

QString ScriptedTransfer::GetHeader(const QString& name) {
    return current_ ? valueOf(current_->headers, name) : QString();
}

void ScriptedTransfer::Cancel() {
    ++cancelCalls;
    current_.reset();
}
