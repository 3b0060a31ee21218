#include "reader/main_window.h"

#include "reader/beep.h"
#include "reader/message_box.h"
#include "reader/settings.h"
#include "text/runtime_error.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"
#include "web/internet_transfer.h"

#include <QDateTime>
#include <QLabel>
#include <QScopedValueRollback>

// Requests the feed and reads its stamp: nothing when the feed answered that it is unchanged.
// A failed request, or an answer that is no feed, is thrown.
std::optional<QString> Form1::checkStamp() {
    InternetTransfer::RequestHeaders headers = watch::conditionalHeaders(watchValidators_);
    headers.append({QStringLiteral("Accept"), feedAcceptHeader()});
    Inet1->OpenURL(Label7->text(), headers, {watchValidators_.lastModified, watchValidators_.etag});
    const watch::Response response{
        Inet1->ResponseCode(), Inet1->ResponseReason(), Inet1->GetHeader(QStringLiteral("Last-modified")),
        Inet1->GetHeader(QStringLiteral("ETag")), Inet1->GetHeader(QStringLiteral("Retry-After"))};
    const watch::Verdict verdict = watch::judge(response, QDateTime::currentDateTimeUtc());
    switch (verdict.kind) {
    case watch::Verdict::Kind::Stamp:
        watchValidators_ = verdict.validators;
        return verdict.stamp;
    case watch::Verdict::Kind::Unchanged:
        return std::nullopt;
    case watch::Verdict::Kind::Failed:
        break;
    }
    if (verdict.retryDelay.count() > 0)
        nextCheckAllowed_ = QDeadlineTimer(verdict.retryDelay);
    throw RuntimeError(RuntimeError::Domain::Http, response.status, verdict.error);
}

// Start-up runs this under continue-on-error: on failure Labelx keeps its text.
void Form1::readFirstStamp() {
    const QScopedValueRollback running(checkRunning_, true);
    if (const std::optional<QString> stamp = checkStamp())
        Labelx->setText(*stamp);
    Inet1->Cancel();
}

void Form1::Timer1_Timer() {
    // The wait for an answer and the error box both let events through: a tick then does nothing.
    if (checkRunning_ || !nextCheckAllowed_.hasExpired())
        return;
    const QScopedValueRollback running(checkRunning_, true);
    try {
        const std::optional<QString> stamp = checkStamp();
        if (stamp && *stamp != Labelx->text()) {
            platform_.beep.beep();
            Labelx->setText(*stamp);
            platform_.beep.beep();
        }
        Inet1->Cancel();
    } catch (const RuntimeError& error) {
        // A close or quit during the check cut it short; the window is going away.
        if (!isCancelledRequest(error))
            platform_.messages.show(this, error.description(), settings::programTitle());
    } catch (const std::exception& error) {
        platform_.messages.show(this, QString::fromLocal8Bit(error.what()), settings::programTitle());
    }
}
