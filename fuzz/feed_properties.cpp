#include "fuzz/properties.h"

#include "fuzz/require.h"
#include "feed/feed_listing.h"
#include "feed/feed_rows.h"
#include "feed/xml_document.h"
#include "feed/xml_repair.h"
#include "web/response_decoder.h"

#include <QString>

#include <pugixml.hpp>

#include <algorithm>
#include <cstddef>

namespace properties {

namespace {

// What the list may show: one line of plain text without control characters, bidirectional
// controls or white space at its ends.
bool isShownText(const QString& text) {
    if (!text.isEmpty() && (text.front().isSpace() || text.back().isSpace()))
        return false;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (c.category() == QChar::Other_Control || c.category() == QChar::Separator_Line ||
            c.category() == QChar::Separator_Paragraph || (u >= 0x202A && u <= 0x202E) || (u >= 0x2066 && u <= 0x2069))
            return false;
    }
    return true;
}

} // namespace

void requireShownText(const QString& cell) {
    require(isShownText(cell), "a cell is plain text on one line", cell);
}

void requireSoundListing(const FeedListing& listing) {
    if (!listing) {
        require(listing.rows.empty(), "a listing without a feed has no rows");
        require(!listing.failureText().isEmpty(), "a listing without a feed says why");
        return;
    }
    for (size_t i = 0; i < listing.rows.size(); ++i) {
        const FeedRow& row = listing.rows[i];
        require(row.serial == int(i) + 1, "rows are numbered from 1 in feed order");
        require(!row.title.empty() || !row.date.empty() || !row.link.empty(), "a row shows something");
        for (const std::string_view cell : {row.title, row.date, row.link}) {
            const QByteArray bytes(cell.data(), qsizetype(cell.size()));
            require(QString::fromUtf8(bytes).toUtf8() == bytes, "a cell is valid UTF-8");
            requireShownText(QString::fromUtf8(bytes));
        }
        requireSafeToOpen(QString::fromUtf8(row.link.data(), qsizetype(row.link.size())));
    }
}

namespace {

// How deep the elements of a parsed document nest, the root counting as one; pugixml's traversal
// does not recurse.
std::size_t depthOf(const XmlDocument& document) {
    struct DepthWalker : pugi::xml_tree_walker {
        std::size_t deepest = 0;
        bool for_each(pugi::xml_node& node) override {
            if (node.type() == pugi::node_element)
                deepest = std::max(deepest, std::size_t(depth()) + 1);
            return true;
        }
    } walker;
    document.root().parent().traverse(walker);
    return walker.deepest;
}

FeedListing listBody(QByteArrayView bytes, const QByteArray& contentType) {
    FeedAnswer answer;
    answer.body = bytes.toByteArray();
    answer.contentType = contentType;
    answer.status = 200;
    return listFeedAnswer(std::move(answer), QStringLiteral("http://blog.example/feeds/index.xml"));
}

} // namespace

void checkFeedRows(QByteArrayView bytes) {
    // The listing's road: the body of a 2xx answer, decoded as the request object decodes it, then
    // the rows, with relative links resolved against the address the feed came from.
    requireSoundListing(listBody(bytes, "text/xml"));
}

void checkJsonFeed(QByteArrayView bytes) {
    // Served as a JSON Feed is; whatever the bytes, the listing is sound.
    requireSoundListing(listBody(bytes, "application/feed+json"));
}

void checkLenientXml(QByteArrayView bytes) {
    // The lenient reading is given what the listing gives it: the body as UTF-8.
    const QByteArray utf8 = decodeResponseBodyToUtf8(bytes.toByteArray(), "text/xml");
    const QByteArray repaired = repairedXml(utf8);
    // Escaping one byte takes at most five ("&amp;"); every element is closed once.
    require(repaired.size() <= 6 * utf8.size() + 64, "the repaired text stays proportional to its input");
    if (!repaired.isEmpty()) {
        XmlDocument document;
        require(document.load(repaired) != XmlDocument::Outcome::Failed, "the repaired text parses strictly");
        require(depthOf(document) <= deepestRepairedNesting, "the repaired text nests no deeper than its bound");
    }
    requireSoundListing(listFeedDocument(repaired, QStringLiteral("http://blog.example/feeds/index.xml")));
}

} // namespace properties
