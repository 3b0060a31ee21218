#include "fuzz/properties.h"

#include "fuzz/require.h"
#include "reader/feed_rows.h"
#include "web/response_decoder.h"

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
    // The listing's road: the body decoded as the request object decodes it, then the rows, with
    // relative links resolved against the address the feed came from.
    const QVector<FeedRow> rows = feedRows(decodeResponseBody(bytes.toByteArray(), "text/xml"),
                                           QStringLiteral("http://blog.example/feeds/index.xml"));
    if (rows.size() == 1 && rows.front().serial == feedUnavailableText()) {
        const FeedRow& row = rows.front();
        require(row.title.isEmpty() && row.date.isEmpty() && row.link.isEmpty(),
                "the \"Feed Unavailable\" row has nothing else");
        return;
    }
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const FeedRow& row = rows.at(i);
        require(row.serial == QString::number(i + 1), "rows are numbered from 1 in feed order");
        for (const QString* cell : {&row.title, &row.date, &row.link})
            requireShownText(*cell);
        requireSafeToOpen(row.link);
    }
}

} // namespace properties
