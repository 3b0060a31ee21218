#include "feed/feed_rows.h"

#include "feed/atom_rows.h"
#include "feed/json_feed_rows.h"
#include "feed/rdf_rows.h"
#include "feed/rss_rows.h"
#include "feed/tree_arena.h"
#include "feed/xml_document.h"
#include "feed/xml_repair.h"

#include <string_view>

namespace {

// The largest text that is read again leniently when the strict parse fails.
constexpr qsizetype largestTextReadLeniently = 4 * 1024 * 1024;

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
FeedListing listXmlDocument(XmlDocument& document, const QString& feedAddress, bool lenient) {
    FeedListing listing;
    listing.readLeniently = lenient;
    if (const AtomVersion atom = atomVersionOf(document); atom != AtomVersion::None)
        listing.rows = atomRows(document, atom, feedAddress);
    else if (isRdfFeed(document))
        listing.rows = rdfRows(document, feedAddress);
    else if (lenient ? isRssRoot(document) : document.hasElementNamed("title"))
        listing.rows = rssRows(document, feedAddress);
    else
        listing.failure = lenient ? FeedListing::Failure::DoesNotParse : FeedListing::Failure::NotAFeed;
    // The rows view texts of the document: its tree goes first, then they are copied into the
    // memory the tree took, so that the tree and the copies never take memory at once.
    listing.rows.ownTexts(document.takeTreeMemory());
    return listing;
}

bool isLoaded(XmlDocument::Outcome outcome) {
    return outcome == XmlDocument::Outcome::Parsed || outcome == XmlDocument::Outcome::RootKept;
}

} // namespace

FeedListing listFeedDocument(QByteArray utf8, const QString& feedAddress) {
    if (utf8.isEmpty())
        return withFailure(FeedListing::Failure::NothingFetched);
    if (looksLikeJsonObject(utf8))
        return listJsonFeed(std::move(utf8), feedAddress);
    XmlDocument document;
    // The strict parse works in the text itself; a copy for the lenient reading is kept only of a
    // text up to a size where it costs little, so that a large feed takes no more than its parse.
    const QByteArray text = utf8.size() <= largestTextReadLeniently ? utf8 : QByteArray();
    const XmlDocument::Outcome strict = document.load(std::move(utf8));
    if (isLoaded(strict))
        return listXmlDocument(document, feedAddress, false);
    // A text too large for its tree is read leniently too: the reading drops what nests too deep.
    const XmlDocument::Outcome lenient = text.isEmpty() ? strict : document.load(repairedXml(text));
    if (!text.isEmpty() && isLoaded(lenient))
        return listXmlDocument(document, feedAddress, true);
    const bool tooLarge = strict == XmlDocument::Outcome::TooLarge || lenient == XmlDocument::Outcome::TooLarge;
    return withFailure(tooLarge ? FeedListing::Failure::TooLarge : FeedListing::Failure::DoesNotParse);
}
