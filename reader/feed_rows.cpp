#include "reader/feed_rows.h"

#include "reader/atom_rows.h"
#include "reader/rdf_rows.h"
#include "reader/rss_rows.h"
#include "reader/xml_document.h"

namespace {

FeedListing withFailure(FeedListing::Failure failure) {
    FeedListing listing;
    listing.failure = failure;
    return listing;
}

FeedListing listXmlDocument(const XmlDocument& document, const QString& feedAddress) {
    FeedListing listing;
    if (const AtomVersion atom = atomVersionOf(document); atom != AtomVersion::None)
        listing.rows = atomRows(document, atom, feedAddress);
    else if (isRdfFeed(document))
        listing.rows = rdfRows(document);
    else if (document.hasElementNamed("title"))
        listing.rows = rssRows(document);
    else
        listing.failure = FeedListing::Failure::NotAFeed;
    return listing;
}

} // namespace

FeedListing listFeedDocument(QByteArray utf8, const QString& feedAddress) {
    if (utf8.isEmpty())
        return withFailure(FeedListing::Failure::NothingFetched);
    XmlDocument document;
    if (document.load(std::move(utf8)) == XmlDocument::Outcome::Failed)
        return withFailure(FeedListing::Failure::DoesNotParse);
    return listXmlDocument(document, feedAddress);
}
