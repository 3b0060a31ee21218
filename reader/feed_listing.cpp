/*
 * Turns the answer to a feed request into a listing, and a failed listing into a sentence for the
 * user. listFeedAnswer rules out a missing answer and then an error status before it decodes the
 * body to UTF-8 and hands it to listFeedDocument. failureText reads the details stored for the
 * failure that was set.
 */
#include "reader/feed_listing.h"

#include "reader/feed_fetch.h"
#include "web/http_status.h"
#include "reader/feed_rows.h"
#include "reader/display_text.h"
#include "web/response_decoder.h"

namespace {

// A reason phrase is the server's own text: at most a line's worth of it is shown.
constexpr qsizetype longestReasonShown = 80;

QString statusAnswerText(int status, const QString& statusText) {
    // The first cut, at 320 characters, bounds the work of displayText; the second applies once
    // white space has been collapsed.
    const QString reason = displayText(statusText.left(4 * longestReasonShown)).left(longestReasonShown);
    if (reason.isEmpty())
        return QStringLiteral("The server answered %1.").arg(status);
    // The reason is filled in last, so a "%1" inside it is not taken for a placeholder.
    return QStringLiteral("The server answered %1 %2.").arg(status).arg(reason);
}

} // namespace

QString FeedListing::failureText() const {
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::NoAnswer:
        switch (transfer.kind) {
        case TransferFailure::Kind::TimedOut:
            return QStringLiteral("The server sent no answer in time.");
        case TransferFailure::Kind::CouldNotConnect:
            return QStringLiteral("Could not connect to %1.").arg(transfer.host);
        case TransferFailure::Kind::Other:
            return QStringLiteral("The feed could not be fetched: %1.").arg(transfer.description);
        }
        break;
    case Failure::ErrorStatus:
        return statusAnswerText(status, statusText);
    case Failure::NothingFetched:
        return QStringLiteral("The server sent nothing.");
    case Failure::NotAFeed:
        return QStringLiteral("The document is not a feed.");
    case Failure::DoesNotParse:
        return QStringLiteral("The document does not parse.");
    case Failure::TooLarge:
        return QStringLiteral("The document holds too many elements to list.");
    }
    return {};
}

FeedListing listFeedAnswer(FeedAnswer answer, const QString& feedAddress) {
    FeedListing listing;
    // Tested before the status, so a listing without an answer carries only the transfer's
    // details.
    if (answer.failure) {
        listing.failure = FeedListing::Failure::NoAnswer;
        listing.transfer = *answer.failure;
        return listing;
    }
    if (!isSuccessStatus(answer.status)) {
        listing.failure = FeedListing::Failure::ErrorStatus;
        listing.status = answer.status;
        listing.statusText = answer.statusText;
        return listing;
    }
    QByteArray utf8 = decodeResponseBodyToUtf8(answer.body, answer.contentType);
    // A body read as it stands must have no other owner: the parse works in it.
    answer.body.clear();
    listing = listFeedDocument(std::move(utf8), feedAddress);
    // Set after the parse, because the assignment above replaces the whole listing; a successful
    // listing has a status too.
    listing.status = answer.status;
    listing.statusText = answer.statusText;
    return listing;
}
