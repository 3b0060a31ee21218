/*
 * Recognises RSS 1.0 by its root element, and builds its rows by patching dates into those the RSS
 * reader returns.
 */
#include "reader/rdf_rows.h"

#include "reader/feed_rows.h"
#include "reader/xml_document.h"
#include "reader/xml_namespace.h"

#include <algorithm>
#include <string_view>

namespace {

constexpr std::string_view rdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

} // namespace

bool isRdfFeed(const XmlDocument& document) {
    return NamespaceScope(document.root()).isElement(rdfNamespace, "RDF");
}

QVector<FeedRow> rdfItemRows(const XmlDocument& document) {
    QVector<FeedRow> rows = rssItemRows(document);
    const XmlNodeList items = document.outermostElementsByTagName("item");
    // Row i is taken to belong to item i; with 5 rows and 3 items only the first 3 are visited.
    const int count = std::min(int(rows.size()), items.length());
    for (int i = 0; i < count; ++i) {
        const XmlNode item = items.Item(i);
        // A pubDate that is present but empty still keeps dc:date out.
        if (item.firstChild("pubDate").isNull())
            rows[i].date = item.firstChild("dc:date").Text();
    }
    return rows;
}
