#pragma once

#include "feed/feed_row.h"

#include <QString>

class XmlDocument;

// One row per RSS 2.0 or 0.9x `item` element, wherever it stands (but not inside another item),
// from its own first "title", "link" and "pubDate" children; a missing child leaves its cell empty.
// Relative links resolve against `feedAddress`.
void appendRssRows(const XmlDocument& document, const QString& feedAddress, FeedRows& rows);
