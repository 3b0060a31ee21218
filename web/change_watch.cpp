#include "web/change_watch.h"

#include "common/runtime_error.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"
#include "web/internet_transfer.h"

#include <QDateTime>
#include <QScopedValueRollback>

#include <exception>

namespace {

ChangeWatch::Outcome failed(const QString& error) {
    return {ChangeWatch::Outcome::Kind::Failed, {}, error};
}

} // namespace

ChangeWatch::ChangeWatch(InternetTransfer& transfer)
    : transfer_(transfer) {}

void ChangeWatch::check(const QString& address, const QString& stampOnShow, const Apply& apply) {
    if (!mayCheckNow())
        return;
    const QScopedValueRollback running(checking_, true);
    const Outcome outcome = ask(address, stampOnShow);
    apply(outcome);
    if (outcome.kind != Outcome::Kind::Failed)
        transfer_.Cancel();
}

bool ChangeWatch::mayCheckNow() const {
    return !checking_ && nextCheckAllowed_.hasExpired();
}

ChangeWatch::Outcome ChangeWatch::ask(const QString& address, const QString& stampOnShow) {
    try {
        InternetTransfer::RequestHeaders headers = watch::conditionalHeaders(validators_);
        headers.append({QStringLiteral("Accept"), feedAcceptHeader()});
        const QByteArray document = transfer_.OpenURL(address, headers, {validators_.lastModified, validators_.etag});
        const watch::Response response{
            transfer_.ResponseCode(), transfer_.ResponseReason(), transfer_.GetHeader(QStringLiteral("Last-modified")),
            transfer_.GetHeader(QStringLiteral("ETag")), transfer_.GetHeader(QStringLiteral("Retry-After"))};
        Outcome outcome = decide(watch::judge(response, QDateTime::currentDateTimeUtc()), stampOnShow);
        // A change is told with the items it brought, read from this same answer.
        if (outcome.kind == Outcome::Kind::NewStamp) {
            outcome.document = document;
            outcome.contentType = transfer_.GetHeader(QStringLiteral("Content-Type"));
        }
        return outcome;
    } catch (const RuntimeError& error) {
        // A close or quit during the check cut it short: the window is going away, nothing to report.
        if (isCancelledRequest(error))
            return {Outcome::Kind::NoChange, {}, {}};
        return failed(error.description());
    } catch (const std::exception& error) {
        return failed(QString::fromLocal8Bit(error.what()));
    }
}

ChangeWatch::Outcome ChangeWatch::decide(const watch::Verdict& verdict, const QString& stampOnShow) {
    switch (verdict.kind) {
    case watch::Verdict::Kind::Stamp:
        validators_ = verdict.validators;
        if (verdict.stamp != stampOnShow)
            return {Outcome::Kind::NewStamp, verdict.stamp, {}};
        return {Outcome::Kind::NoChange, {}, {}};
    case watch::Verdict::Kind::Unchanged:
        return {Outcome::Kind::NoChange, {}, {}};
    case watch::Verdict::Kind::Failed:
        break;
    }
    if (verdict.retryDelay.count() > 0)
        nextCheckAllowed_ = QDeadlineTimer(verdict.retryDelay);
    return failed(verdict.error);
}
