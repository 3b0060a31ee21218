#pragma once

#include "feed/feed_row.h"

#include <QString>

#include <pugixml.hpp>

// The two ways of RSS: 2.0 and 0.9x (items named "item"), and 1.0 (items may carry a prefix, as
// "rss:item").
enum class RssVersion { Rss2, Rss1 };

// Appends a row for every item below `top`, in document order, but not for one inside another:
// the text of its first "title", "link" and "pubDate" children written with the item's own prefix
// ("rss:title" in an "rss:item"), a missing child leaving its cell empty. An item without a
// "pubDate" shows its "dc:date", else its "dcterms:issued", "dcterms:modified" or "dcterms:created".
// A relative link resolves against the xml:base in force on it and then `feedAddress`; an item
// without a link takes its "guid" when that is a permalink (isPermaLink absent or true) holding an
// http(s) address.
void appendRssItemRows(pugi::xml_node top, RssVersion version, const QString& feedAddress, FeedRows& rows);
