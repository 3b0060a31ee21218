#pragma once

#include "feed/feed_listing.h"

#include <QByteArray>
#include <QString>

// The listing of a feed document given as UTF-8, its format picked from its content: a JSON object
// (a JSON Feed), or XML whose root is `rss` (2.0, 0.9x), `rdf:RDF` (RSS 1.0) or an Atom 1.0 / 0.3
// `feed`, each read by its own builder. Relative links resolve against `feedAddress`. Any other XML
// document with a "title" element is read for RSS items wherever they stand; one without is
// NotAFeed. XML of up to 4 MiB that fails the strict parse is read again leniently (see
// repairedXml); text that does not parse is DoesNotParse, one whose tree would be far larger than
// a feed's TooLarge.
FeedListing listFeedDocument(QByteArray utf8, const QString& feedAddress = {});
