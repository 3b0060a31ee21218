#include "tests/support/scripted_transfer.h"

namespace {

QString valueOf(const QList<QPair<QString, QString>>& headers, const QString& name) {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    return {};
}

} // namespace

QString ScriptedTransfer::Request::header(const QString& name) const {
    return valueOf(headers, name);
}

QByteArray ScriptedTransfer::OpenURL(const QString& url, const RequestHeaders& requestHeaders,
                                     const KnownVersion& known) {
    requests.append({url, requestHeaders, known});
    current_.reset();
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
