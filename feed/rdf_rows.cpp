/*
 * Recognises RSS 1.0 by its root's name and namespace together, and leaves reading the items to
 * the code shared with other RSS versions.
 */
#include "feed/rdf_rows.h"

#include "feed/rss_item.h"
#include "feed/xml_document.h"
#include "feed/xml_namespace.h"

#include <string_view>

namespace {

constexpr std::string_view rdfNamespace = "http://www.w3.org/1999/02/22-rdf-syntax-ns#";

} // namespace

bool isRdfFeed(const XmlDocument& document) {
    return namespaceOfRootNamed(document.root(), "RDF") == rdfNamespace;
}

// Rss1 lets prefixed items match and has their children looked up under the same prefix.
void appendRdfRows(const XmlDocument& document, const QString& feedAddress, FeedRows& rows) {
    appendRssItemRows(document.root(), RssVersion::Rss1, feedAddress, rows);
}
