#pragma once

#include "reader/feed_listing.h"

#include <QString>

class clsXMLWeb;

// Whether an HTTP status is a success (2xx); an error page is never read as a feed.
constexpr bool isSuccessStatus(int status) {
    return status >= 200 && status <= 299;
}

// What a GET of `address` through `web` brings back: the answer's body as bytes, its content
// type and status, or why there was no answer. Never throws.
FeedAnswer fetchFeedAnswer(clsXMLWeb& web, const QString& address);
