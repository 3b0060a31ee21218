#include "reader/feed_rows.h"

#include "reader/atom_rows.h"
#include "reader/json_feed_rows.h"
#include "reader/rdf_rows.h"
#include "reader/rss_rows.h"
#include "reader/xml_document.h"
#include "reader/xml_repair.h"

#include <string_view>

namespace {

FeedListing withFailure(FeedListing::Failure failure) {
    FeedListing listing;
    listing.failure = failure;
    return listing;
}

bool isRssRoot(const XmlDocument& document) {
    return std::string_view(document.root().name()) == "rss";
}

// The rows of a parsed document. Read leniently, only a document whose root names a feed format is
// taken for a feed: a repaired HTML page is none.
FeedListing listXmlDocument(const XmlDocument& document, const QString& feedAddress, bool lenient) {
    FeedListing listing;
    listing.readLeniently = lenient;
    if (const AtomVersion atom = atomVersionOf(document); atom != AtomVersion::None)
        listing.rows = atomRows(document, atom, feedAddress);
    else if (isRdfFeed(document))
        listing.rows = rdfRows(document);
    else if (lenient ? isRssRoot(document) : document.hasElementNamed("title"))
        listing.rows = rssRows(document);
    else
        listing.failure = lenient ? FeedListing::Failure::DoesNotParse : FeedListing::Failure::NotAFeed;
    return listing;
}

} // namespace

FeedListing listFeedDocument(QByteArray utf8, const QString& feedAddress) {
    if (utf8.isEmpty())
        return withFailure(FeedListing::Failure::NothingFetched);
    if (looksLikeJsonObject(utf8))
        return listJsonFeed(utf8, feedAddress);
    XmlDocument document;
    // The strict parse works in place; the text is kept for a lenient reading only when it fails.
    const QByteArray text = utf8;
    if (document.load(std::move(utf8)) != XmlDocument::Outcome::Failed)
        return listXmlDocument(document, feedAddress, false);
    if (document.load(repairedXml(text)) == XmlDocument::Outcome::Failed)
        return withFailure(FeedListing::Failure::DoesNotParse);
    return listXmlDocument(document, feedAddress, true);
}
