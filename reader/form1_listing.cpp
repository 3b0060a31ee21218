#include "reader/main_window.h"

#include "reader/feed_fetch.h"
#include "reader/feed_listing.h"
#include "reader/item_list_model.h"
#include "web/xml_web.h"

#include <QLabel>
#include <QListWidget>

// Lists the feed at "http://" & the feed address: a refresh (emptyItemListFirst) or rows added after
// the ones shown. Without a feed the list gets the one row "Feed Unavailable" and the reason is kept.
// The link list is emptied first, then holds this listing's links, in feed order.
void Form1::listFeed(bool emptyItemListFirst) {
    List2->clear();
    clsXMLWeb web(platform_.requests());
    if (emptyItemListFirst)
        itemList_->clear();
    const QString feedAddress = QStringLiteral("http://") + Label7->text();
    const FeedListing listing = listFeedAnswer(fetchFeedAnswer(web, feedAddress), feedAddress);
    lastListingFailure_ = listing.failureText();
    if (!listing)
        itemList_->appendNotice(QStringLiteral("Feed Unavailable"));
    itemList_->appendRows(listing.rows);
    showLinks(listing.rows);
}

void Form1::showLinks(const FeedRows& rows) {
    QStringList links;
    links.reserve(qsizetype(rows.size()));
    for (const FeedRow& row : rows)
        links << QString::fromUtf8(row.link.data(), qsizetype(row.link.size()));
    List2->addItems(links);
}
