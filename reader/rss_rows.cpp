/*
 * Collects a document's RSS items as rows, dated by pubDate alone, without dc:date.
 */
#include "reader/rss_rows.h"

#include "reader/rss_item.h"
#include "reader/xml_document.h"

FeedRows rssRows(const XmlDocument& document) {
    FeedRows rows;
    rows.borrowTextsFrom(document.text());
    appendRssItemRows(document.root().parent(), RssVersion::Rss2, rows);
    return rows;
}
