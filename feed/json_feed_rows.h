#pragma once

#include "feed/feed_listing.h"

#include <QByteArrayView>
#include <QString>

// Whether the text may be JSON: its first byte that is not white space (nor a UTF-8 byte-order
// mark) is "{".
bool looksLikeJsonObject(QByteArrayView utf8);

// The listing of a JSON Feed (1 or 1.1, recognised by a jsonfeed.org "version"): one row per object
// of "items", its "title" (empty when absent), "url" resolved against `feedAddress` as the link, and
// "date_published", else "date_modified", as written. Other JSON is NotAFeed; text that is not JSON,
// or nests deeper than a feed ever does, DoesNotParse. A number the parser cannot hold, a lone
// surrogate or a byte that is not UTF-8 spoils nothing but itself (see mendJsonText; the last two
// become U+FFFD within their own string), so the rows are always valid UTF-8. Reads the text once,
// in place (it is used up), without building a tree.
FeedListing listJsonFeed(QByteArray utf8, const QString& feedAddress);
