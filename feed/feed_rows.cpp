#include "feed/feed_rows.h"

#include "feed/atom_rows.h"
#include "feed/json_feed_rows.h"
#include "feed/rdf_rows.h"
#include "feed/rss_rows.h"
#include "feed/tree_arena.h"
#include "feed/xml_document.h"
#include "feed/xml_repair.h"

#include <optional>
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

// The listing of a document that loaded with `outcome`; nothing when it did not parse, so that
// another reading may be tried.
std::optional<FeedListing> listLoaded(XmlDocument::Outcome outcome, XmlDocument& document, const QString& feedAddress,
                                      bool lenient) {
    switch (outcome) {
    case XmlDocument::Outcome::Parsed:
    case XmlDocument::Outcome::RootKept:
        return listXmlDocument(document, feedAddress, lenient);
    case XmlDocument::Outcome::TooLarge:
        return withFailure(FeedListing::Failure::TooLarge);
    case XmlDocument::Outcome::Failed:
        break;
    }
    return std::nullopt;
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
    if (auto strict = listLoaded(document.load(std::move(utf8)), document, feedAddress, false))
        return std::move(*strict);
    if (text.isEmpty())
        return withFailure(FeedListing::Failure::DoesNotParse);
    if (auto lenient = listLoaded(document.load(repairedXml(text)), document, feedAddress, true))
        return std::move(*lenient);
    return withFailure(FeedListing::Failure::DoesNotParse);
}
