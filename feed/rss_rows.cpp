#include "feed/rss_rows.h"

#include "feed/rss_item.h"
#include "feed/xml_document.h"

FeedRows rssRows(const XmlDocument& document, const QString& feedAddress) {
    FeedRows rows;
    rows.borrowTextsFrom(document.text());
    appendRssItemRows(document.root().parent(), RssVersion::Rss2, feedAddress, rows);
    return rows;
}
