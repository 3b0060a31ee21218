#pragma once

#include "feed/feed_row.h"

#include <QString>

class XmlDocument;

// Whether the document is RSS 1.0: its root is `RDF` in the RDF namespace (written `rdf:RDF`).
bool isRdfFeed(const XmlDocument& document);

// One row per RSS 1.0 item (written `item` or with a prefix, `rss:item`), as appendRssRows() reads
// them, except that an item without a "pubDate" shows its "dc:date". Relative links resolve
// against `feedAddress`.
void appendRdfRows(const XmlDocument& document, const QString& feedAddress, FeedRows& rows);
