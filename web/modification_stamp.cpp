#include "web/modification_stamp.h"

#include "text/ascii_text.h"
#include "web/http_status.h"

#include <QLocale>
#include <QTimeZone>

#include <algorithm>

namespace watch {

namespace {

constexpr qsizetype stampLength = 22;
constexpr qsizetype longestValidator = 1024;
// A reason phrase is shown to the user; a server can send kilobytes of it.
constexpr qsizetype longestReason = 100;

// A value goes back to the server only if it cannot break the header line it is put on.
bool fitsOnHeaderLine(const QString& value) {
    if (value.isEmpty() || value.size() > longestValidator)
        return false;
    for (QChar c : value)
        if (c.unicode() < 0x20 || c.unicode() > 0x7e)
            return false;
    return true;
}

std::chrono::seconds clampedDelay(qint64 seconds) {
    return std::chrono::seconds(std::clamp<qint64>(seconds, 0, longestRetryDelay.count()));
}

QString describeDelay(std::chrono::seconds delay) {
    if (delay.count() < 120)
        return QStringLiteral("%1 seconds").arg(delay.count());
    return QStringLiteral("%1 minutes").arg((delay.count() + 59) / 60);
}

Verdict failure(const Response& response, const QDateTime& now) {
    Verdict verdict;
    verdict.kind = Verdict::Kind::Failed;
    verdict.error = QStringLiteral("The feed answered %1").arg(response.status);
    const QString reason = response.reason.trimmed().left(longestReason);
    if (!reason.isEmpty())
        verdict.error += QLatin1Char(' ') + reason;
    if (response.status == 429 || response.status == 503)
        verdict.retryDelay = retryDelay(response.retryAfter, now);
    if (verdict.retryDelay.count() > 0)
        verdict.error += QStringLiteral("; the next check waits %1").arg(describeDelay(verdict.retryDelay));
    return verdict;
}

} // namespace

QString modificationStamp(const QString& lastModified) {
    return text::trimSpaces(lastModified).left(stampLength);
}

QList<QPair<QString, QString>> conditionalHeaders(const Validators& known) {
    QList<QPair<QString, QString>> headers;
    if (fitsOnHeaderLine(known.lastModified))
        headers.append({QStringLiteral("If-Modified-Since"), known.lastModified});
    if (fitsOnHeaderLine(known.etag))
        headers.append({QStringLiteral("If-None-Match"), known.etag});
    return headers;
}

std::chrono::seconds retryDelay(const QString& retryAfter, const QDateTime& now) {
    const QString value = retryAfter.trimmed();
    if (value.isEmpty())
        return std::chrono::seconds(0);
    bool isNumber = false;
    const qint64 seconds = value.toLongLong(&isNumber);
    if (isNumber && value.at(0).isDigit())
        return clampedDelay(seconds);
    // The HTTP date form, "Sun, 06 Nov 1994 08:49:37 GMT".
    QDateTime when = QLocale::c().toDateTime(value, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (!when.isValid())
        return std::chrono::seconds(0);
    when.setTimeZone(QTimeZone::utc());
    return clampedDelay(now.secsTo(when));
}

Verdict judge(const Response& response, const QDateTime& now) {
    Verdict verdict;
    if (response.status == 304) {
        verdict.kind = Verdict::Kind::Unchanged;
    } else if (isSuccessStatus(response.status)) {
        verdict.kind = Verdict::Kind::Stamp;
        verdict.stamp = modificationStamp(response.lastModified);
        verdict.validators = {response.lastModified, response.etag};
    } else {
        verdict = failure(response, now);
    }
    return verdict;
}

} // namespace watch
