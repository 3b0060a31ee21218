#include "feed/feed_rows.h"

#include "feed/atom_rows.h"
#include "feed/json_feed_rows.h"
#include "feed/parsed_feed.h"
#include "feed/rdf_rows.h"
#include "feed/rss_rows.h"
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

// The rows of a parsed feed. Read leniently, only a document whose root names a feed format is
// taken for a feed: a repaired HTML page is none.
FeedListing listParsedFeed(ParsedFeed&& parsed, const QString& feedAddress, bool lenient) {
    FeedListing listing;
    listing.readLeniently = lenient;
    const XmlDocument& document = parsed.document();
    if (const AtomVersion atom = atomVersionOf(document); atom != AtomVersion::None)
        parsed.readRows(appendAtomRows, atom, feedAddress);
    else if (isRdfFeed(document))
        parsed.readRows(appendRdfRows, feedAddress);
    else if (lenient ? isRssRoot(document) : document.hasElementNamed("title"))
        parsed.readRows(appendRssRows, feedAddress);
    else
        listing.failure = lenient ? FeedListing::Failure::DoesNotParse : FeedListing::Failure::NotAFeed;
    listing.rows = std::move(parsed).takeRows();
    return listing;
}

// The listing of an XML text; nothing when it does not parse, so that another reading may be tried.
std::optional<FeedListing> listXml(QByteArray utf8, const QString& feedAddress, bool lenient) {
    ParsedFeed parsed(std::move(utf8));
    switch (parsed.outcome()) {
    case XmlDocument::Outcome::Parsed:
    case XmlDocument::Outcome::RootKept:
        return listParsedFeed(std::move(parsed), feedAddress, lenient);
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
    // The strict parse works in the text itself; a copy for the lenient reading is kept only of a
    // text up to a size where it costs little, so that a large feed takes no more than its parse.
    const QByteArray text = utf8.size() <= largestTextReadLeniently ? utf8 : QByteArray();
    std::optional<FeedListing> strict = listXml(std::move(utf8), feedAddress, false);
    if (strict && strict->failure != FeedListing::Failure::TooLarge)
        return std::move(*strict);
    if (text.isEmpty())
        return withFailure(strict ? FeedListing::Failure::TooLarge : FeedListing::Failure::DoesNotParse);
    // A text too large for its tree is read leniently too: the reading drops what nests too deep.
    if (auto lenient = listXml(repairedXml(text), feedAddress, true))
        return std::move(*lenient);
    return withFailure(strict ? FeedListing::Failure::TooLarge : FeedListing::Failure::DoesNotParse);
}
