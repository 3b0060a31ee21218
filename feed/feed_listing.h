#pragma once

#include "feed/feed_row.h"
#include "web/feed_answer.h"

#include <QString>

// The rows of a feed, or why there is no feed to list.
struct FeedListing {
    enum class Failure {
        None,
        // The request failed: see transfer.
        NoAnswer,
        // The server answered with a status other than 2xx: see status.
        ErrorStatus,
        // The answer's body was empty.
        NothingFetched,
        // The body parses, but as no feed format this reader knows.
        NotAFeed,
        // The body does not parse, even leniently.
        DoesNotParse,
        // The body's elements would take more memory than a feed of its size ever does.
        TooLarge,
    };

    FeedRows rows;
    Failure failure = Failure::None;
    TransferFailure transfer;
    int status = 0;
    // The host of the feed's address, named in the words for an error status.
    QString host;
    // Whether the document failed the strict parse and was read leniently.
    bool readLeniently = false;

    // Whether there was a feed (which may still hold no items).
    bool hasFeed() const { return failure == Failure::None; }
    explicit operator bool() const { return hasFeed(); }
    // Why there is no feed, in plain words for the user ("blog.example answered 404 Not Found.");
    // empty when there is one.
    QString failureText() const;
};

// The listing of a fetched answer: the body of a 2xx answer transcoded to UTF-8 (the charset the
// content type names, a byte-order mark, the XML declaration, else UTF-8, the legacy encoding a
// detector finds, or windows-1252; see decodeResponseBody) and read as a feed whose relative links
// resolve against `feedAddress`. A JSON body read as UTF-8 goes to the JSON reader as it stands,
// which replaces what is not UTF-8 within each string. Needs no request and no window.
FeedListing listFeedAnswer(FeedAnswer answer, const QString& feedAddress);
