#include "fuzz/properties.h"

#include "fuzz/require.h"
#include "reader/feed_listing.h"

#include <QString>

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

void checkFeedRows(QByteArrayView bytes) {
    // The listing's road: the body of a 2xx answer, decoded as the request object decodes it, then
    // the rows, with relative links resolved against the address the feed came from.
    FeedAnswer answer;
    answer.body = bytes.toByteArray();
    answer.contentType = "text/xml";
    answer.status = 200;
    const FeedListing listing = listFeedAnswer(answer, QStringLiteral("http://blog.example/feeds/index.xml"));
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

} // namespace properties
