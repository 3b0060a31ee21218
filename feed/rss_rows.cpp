/*
 * Runs the shared item reader over a whole document.
 */
#include "feed/rss_rows.h"

#include "feed/rss_item.h"
#include "feed/xml_document.h"

void appendRssRows(const XmlDocument& document, const QString& feedAddress, FeedRows& rows) {
    // Only nodes below `top` count, so the parent includes the root.
    appendRssItemRows(document.root().parent(), RssVersion::Rss2, feedAddress, rows);
}
