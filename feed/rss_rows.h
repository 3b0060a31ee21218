#pragma once

#include "feed/feed_row.h"

class XmlDocument;

// One row per RSS 2.0 or 0.9x `item` element, wherever it stands (but not inside another item),
// from its own first "title", "link" and "pubDate" children; a missing child leaves its cell empty.
void appendRssRows(const XmlDocument& document, FeedRows& rows);
