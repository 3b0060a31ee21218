#pragma once

#include "reader/item_list_model.h"

#include <QVector>

class XmlDocument;

// Whether the document is RSS 1.0: its root is `RDF` in the RDF namespace (written `rdf:RDF`).
bool isRdfFeed(const XmlDocument& document);

// The rows rssItemRows() gives, except that an item without a "pubDate" shows its "dc:date".
QVector<FeedRow> rdfItemRows(const XmlDocument& document);
