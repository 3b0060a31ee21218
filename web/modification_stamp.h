#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QPair>
#include <QString>

#include <chrono>

// The change watch's decisions, kept apart from the window and the network.
namespace watch {

// The stamp of a "Last-modified" value: spaces trimmed from both ends, then its first 22
// characters (the date and the time to the minute); shorter texts stay whole.
QString modificationStamp(const QString& lastModified);

// What the last full response said about the feed's version, as the bytes it sent; empty where it
// said nothing.
struct Validators {
    QByteArray lastModified;
    QByteArray etag;
};

// Whether `now` names another version of the feed than `before`: the whole Last-modified values
// differ (spaces around them aside), or both carry an ETag and the ETags differ, byte for byte. The
// stamp on show is cut to the minute; this comparison sees a change within the same minute.
bool isAnotherVersion(const Validators& before, const Validators& now);

// If-Modified-Since and If-None-Match for the validators that fit on a header line; none for a
// first check. A value with control characters or of more than 1,024 characters is left out.
QList<QPair<QString, QString>> conditionalHeaders(const Validators& known);

// The longest wait a Retry-After can ask for.
constexpr std::chrono::seconds longestRetryDelay{3600};

// How long a Retry-After value (any number of seconds, or an HTTP date in any of its forms) asks to
// wait, at most an hour; zero when it is empty, negative, unreadable or already past.
std::chrono::seconds retryDelay(const QString& retryAfter, const QDateTime& now);

// The parts of a response a check reads; the validators as the bytes the server sent.
struct Response {
    int status = 0;
    QByteArray lastModified;
    QByteArray etag;
    QString retryAfter;
};

// What a check makes of its response.
struct Verdict {
    enum class Kind {
        // A 2xx answer: compare `stamp` with the one on show; remember `validators`.
        Stamp,
        // A 304: the feed is as it was.
        Unchanged,
        // Any other status: report `error` (plain words naming `host`), and check again no sooner
        // than `retryDelay`.
        Failed,
    };
    Kind kind = Kind::Failed;
    QString stamp;
    Validators validators;
    QString error;
    std::chrono::seconds retryDelay{0};
};

// What a response from `host` means, at `now` (for a Retry-After date).
Verdict judge(const Response& response, const QString& host, const QDateTime& now);

} // namespace watch
