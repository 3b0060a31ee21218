/*
 * Runs one conditional request for the feed at a time and turns the answer, or the exception
 * thrown on the way, into an outcome handed to a callback. A check passes from the gate through
 * the request and the verdict to the outage record, and only then to the callback. Between checks
 * the object carries over the validators of the last stamped answer, the retry deadline and the
 * current outage, so each result depends on those before it.
 */
#include "web/change_watch.h"

#include "common/runtime_error.h"
#include "web/curl_internet_transfer.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"
#include "web/internet_transfer.h"
#include "web/request_failure.h"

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
    // Stays set until this function returns, so a check started from within `apply` returns at the
    // gate; the old value comes back even when `apply` throws.
    const QScopedValueRollback running(checking_, true);
    const Outcome outcome = ask(address, stampOnShow);
    // Recorded before `apply` runs, so the callback can already ask for the outage this check
    // began or ended.
    noteOutage(outcome);
    apply(outcome);
    if (outcome.kind != Outcome::Kind::Failed)
        transfer_.Cancel();
}

bool ChangeWatch::takeUnreportedOutage() {
    if (!outage_ || outage_->reported)
        return false;
    outage_->reported = true;
    return true;
}

void ChangeWatch::noteOutage(const Outcome& outcome) {
    if (outcome.kind != Outcome::Kind::Failed) {
        outage_.reset();
        return;
    }
    // An outage in progress is kept, so its `reported` flag survives: three failures in a row
    // refresh the words and time but are announced once.
    if (!outage_)
        outage_ = Outage{};
    outage_->error = outcome.error;
    outage_->lastFailedAt = QDateTime::currentDateTime();
}

bool ChangeWatch::mayCheckNow() const {
    // A default-constructed QDeadlineTimer has already expired, so the first check may run at
    // once.
    return !checking_ && nextCheckAllowed_.hasExpired();
}

ChangeWatch::Outcome ChangeWatch::ask(const QString& address, const QString& stampOnShow) {
    const QString host = failure::hostOf(address);
    try {
        const watch::Validators known = validators_.value_or(watch::Validators{});
        InternetTransfer::RequestHeaders headers = watch::conditionalHeaders(known);
        headers.append({QStringLiteral("Accept"), feedAcceptHeader()});
        const QByteArray document = transfer_.OpenURL(address, headers, {known.lastModified, known.etag});
        const watch::Response response{
            transfer_.ResponseCode(), transfer_.GetHeaderBytes(QStringLiteral("Last-modified")),
            transfer_.GetHeaderBytes(QStringLiteral("ETag")), transfer_.GetHeader(QStringLiteral("Retry-After"))};
        Outcome outcome = decide(watch::judge(response, host, QDateTime::currentDateTimeUtc()), stampOnShow);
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
        return failed(failure::transferWords(error, host, watchTransferLimits().lowSpeedTime));
    } catch (const std::exception&) {
        return failed(QStringLiteral("the request to %1 failed").arg(host));
    }
}

ChangeWatch::Outcome ChangeWatch::decide(const watch::Verdict& verdict, const QString& stampOnShow) {
    switch (verdict.kind) {
    case watch::Verdict::Kind::Stamp: {
        // Must be worked out before the next line overwrites the validators it compares with.
        const bool changed =
            validators_ ? watch::isAnotherVersion(*validators_, verdict.validators) : verdict.stamp != stampOnShow;
        validators_ = verdict.validators;
        if (changed)
            return {Outcome::Kind::NewStamp, verdict.stamp, {}};
        return {Outcome::Kind::NoChange, {}, {}};
    }
    case watch::Verdict::Kind::Unchanged:
        return {Outcome::Kind::NoChange, {}, {}};
    case watch::Verdict::Kind::Failed:
        break;
    }
    // Without a delay the deadline stays as it was, already expired, and the next check may run.
    // The validators are untouched too, so that check is still conditional on the last stamped
    // answer.
    if (verdict.retryDelay.count() > 0)
        nextCheckAllowed_ = QDeadlineTimer(verdict.retryDelay);
    return failed(verdict.error);
}
