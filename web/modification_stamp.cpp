/*
 * Turns a response into a verdict and prepares the headers of the next conditional request. judge
 * sorts by status: 304 means unchanged, a success yields a display stamp and the raw validators,
 * and the rest goes to failedVerdict, which adds a delay where one applies. The validators from a
 * success are what conditionalHeaders and isAnotherVersion take later. Nothing is remembered here,
 * so the caller has to keep them between checks.
 */
#include "web/modification_stamp.h"

#include "text/ascii_text.h"
#include "web/http_date.h"
#include "web/http_status.h"
#include "web/request_failure.h"
#include "web/response_headers.h"

#include <algorithm>

namespace watch {

namespace {

// "Sun, 06 Nov 1994 08:49:37 GMT" is cut after 22 characters to "Sun, 06 Nov 1994 08:49".
constexpr qsizetype stampLength = 22;
constexpr qsizetype longestValidator = 1024;

// A value goes back to the server only if it cannot break the header line it is put on.
bool fitsOnHeaderLine(const QByteArray& value) {
    if (value.isEmpty() || value.size() > longestValidator)
        return false;
    // Bytes above 0x7f fail either way: as negative values where char is signed, as values above
    // 0x7e where it is not. What passes is plain ASCII, so fromLatin1 in conditionalHeaders
    // changes nothing.
    for (const char c : value)
        if (c < 0x20 || c > 0x7e)
            return false;
    return true;
}

QByteArray trimmedSpaces(const QByteArray& value) {
    qsizetype start = 0, end = value.size();
    while (start < end && value.at(start) == ' ')
        ++start;
    while (end > start && value.at(end - 1) == ' ')
        --end;
    return value.mid(start, end - start);
}

std::chrono::seconds clampedDelay(qint64 seconds) {
    return std::chrono::seconds(std::clamp<qint64>(seconds, 0, longestRetryDelay.count()));
}

QString describeDelay(std::chrono::seconds delay) {
    if (delay.count() < 120)
        return QStringLiteral("%1 seconds").arg(delay.count());
    // Rounds up so the wait is never understated: 121 seconds gives 180 / 60, shown as 3 minutes.
    return QStringLiteral("%1 minutes").arg((delay.count() + 59) / 60);
}

Verdict failedVerdict(const Response& response, const QString& host, const QDateTime& now) {
    Verdict verdict;
    verdict.kind = Verdict::Kind::Failed;
    verdict.error = failure::statusWords(response.status, host);
    // Other failures ignore Retry-After and keep the default delay of zero, which also leaves the
    // waiting note off.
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

bool isAnotherVersion(const Validators& before, const Validators& now) {
    if (trimmedSpaces(before.lastModified) != trimmedSpaces(now.lastModified))
        return true;
    // An ETag missing on either side proves nothing, so it doesn't count as a change; a
    // Last-modified that appears or vanishes does, by the test above.
    return !before.etag.isEmpty() && !now.etag.isEmpty() && before.etag != now.etag;
}

QList<QPair<QString, QString>> conditionalHeaders(const Validators& known) {
    QList<QPair<QString, QString>> headers;
    if (fitsOnHeaderLine(known.lastModified))
        headers.append({QStringLiteral("If-Modified-Since"), QString::fromLatin1(known.lastModified)});
    if (fitsOnHeaderLine(known.etag))
        headers.append({QStringLiteral("If-None-Match"), QString::fromLatin1(known.etag)});
    return headers;
}

std::chrono::seconds retryDelay(const QString& retryAfter, const QDateTime& now) {
    const QString value = retryAfter.trimmed();
    if (value.isEmpty())
        return std::chrono::seconds(0);
    // A sign is not a digit, so "-5" falls through to the date parser, which rejects it, and the
    // delay is zero.
    if (std::all_of(value.begin(), value.end(), [](QChar c) { return c >= u'0' && c <= u'9'; })) {
        // Any number of digits: one too long for a number of seconds asks for longer than the cap.
        bool fits = false;
        const qint64 seconds = value.toLongLong(&fits);
        return fits ? clampedDelay(seconds) : longestRetryDelay;
    }
    const std::optional<QDateTime> when = parseHttpDate(value, now);
    // A date already past gives a negative difference, which the clamp raises to zero.
    return when ? clampedDelay(now.secsTo(*when)) : std::chrono::seconds(0);
}

Verdict judge(const Response& response, const QString& host, const QDateTime& now) {
    Verdict verdict;
    if (response.status == 304) {
        // The verdict's validators stay empty here, so the caller must not overwrite the ones it
        // holds with them.
        verdict.kind = Verdict::Kind::Unchanged;
    } else if (isSuccessStatus(response.status)) {
        verdict.kind = Verdict::Kind::Stamp;
        verdict.stamp = modificationStamp(headerValueText(response.lastModified));
        verdict.validators = {response.lastModified, response.etag};
    } else {
        verdict = failedVerdict(response, host, now);
    }
    return verdict;
}

} // namespace watch
