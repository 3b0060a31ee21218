#include "feed/feed_listing.h"

#include "web/feed_fetch.h"
#include "feed/feed_rows.h"
#include "feed/json_feed_rows.h"
#include "web/http_status.h"
#include "web/request_failure.h"
#include "web/response_decoder.h"

QString FeedListing::failureText() const {
    switch (failure) {
    case Failure::None:
        return {};
    case Failure::NoAnswer:
        return failure::sentence(transfer.description, transfer.host);
    case Failure::ErrorStatus:
        return failure::sentence(failure::statusWords(status, host), host);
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
    if (answer.failure) {
        listing.failure = FeedListing::Failure::NoAnswer;
        listing.transfer = *answer.failure;
        return listing;
    }
    if (!isSuccessStatus(answer.status)) {
        listing.failure = FeedListing::Failure::ErrorStatus;
        listing.status = answer.status;
        listing.host = failure::hostOf(feedAddress);
        return listing;
    }
    // In JSON read as UTF-8, what is not UTF-8 is left to the JSON reader, so that it spoils only its own string.
    const InvalidUtf8 invalid =
        looksLikeJsonObject(answer.body) ? InvalidUtf8::KeepAsItStands : InvalidUtf8::ReadAsLegacy;
    QByteArray utf8 = decodeResponseBodyToUtf8(answer.body, answer.contentType, invalid);
    // A body read as it stands must have no other owner: the parse works in it.
    answer.body.clear();
    listing = listFeedDocument(std::move(utf8), feedAddress);
    listing.status = answer.status;
    return listing;
}
