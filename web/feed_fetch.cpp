/*
 * Turns one GET into a FeedAnswer: an exception becomes a failure with a kind and words, and a
 * completed request gives body, content type and status, the status passed on unjudged.
 */
#include "web/feed_fetch.h"

#include "common/runtime_error.h"
#include "web/feed_accept.h"
#include "web/request_failure.h"
#include "web/transfer_limits.h"
#include "web/xml_web.h"

#include <curl/curl.h>

namespace {

TransferFailure::Kind failureKind(const RuntimeError& error) {
    // A code has meaning only within its domain: 28 is a time-out for libcurl alone. A cancelled
    // request carries the Runtime domain and so counts as Other.
    if (error.domain() != RuntimeError::Domain::Curl)
        return TransferFailure::Kind::Other;
    switch (error.code()) {
    // libcurl also gives this code when connecting takes too long or the transfer stays under the
    // low-speed limit.
    case CURLE_OPERATION_TIMEDOUT:
        return TransferFailure::Kind::TimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_CONNECT:
        return TransferFailure::Kind::CouldNotConnect;
    default:
        return TransferFailure::Kind::Other;
    }
}

} // namespace

FeedAnswer fetchFeedAnswer(clsXMLWeb& web, const QString& address) {
    FeedAnswer answer;
    const QString host = failure::hostOf(address);
    try {
        answer.body = web.GetDataAsBytes(address, feedAcceptHeader());
    } catch (const RuntimeError& error) {
        answer.failure = TransferFailure{failureKind(error), host,
                                         failure::transferWords(error, host, TransferLimits{}.lowSpeedTime)};
        return answer;
    } catch (const std::exception&) {
        answer.failure =
            TransferFailure{TransferFailure::Kind::Other, host, QStringLiteral("the request to %1 failed").arg(host)};
        return answer;
    }
    // Reached only when the GET succeeded; a failed one has returned with these fields at their
    // defaults.
    const HttpRequest& request = web.request();
    answer.status = request.status();
    answer.statusText = request.statusText();
    answer.contentType = request.getResponseHeader(QStringLiteral("Content-Type")).toLatin1();
    return answer;
}
