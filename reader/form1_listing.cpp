#include "reader/main_window.h"

#include "web/feed_fetch.h"
#include "feed/feed_listing.h"
#include "reader/item_list_model.h"
#include "web/xml_web.h"

#include "window/list_line.h"

#include <QGuiApplication>
#include <QLabel>
#include <QListWidget>
#include <QTreeView>

namespace {

// The busy pointer while a listing waits: the windows go on painting, and input waits for the end.
class BusyPointer {
public:
    BusyPointer() { QGuiApplication::setOverrideCursor(Qt::BusyCursor); }
    ~BusyPointer() { QGuiApplication::restoreOverrideCursor(); }
    BusyPointer(const BusyPointer&) = delete;
    BusyPointer& operator=(const BusyPointer&) = delete;
};

// Whether the list shows no feed's items: it is empty or holds only the "Feed Unavailable" row.
bool showsNoItems(const ItemListModel& rows) {
    return rows.rowCount() == 0 || (rows.rowCount() == 1 && rows.isNoticeAt(0));
}

} // namespace

// Lists the feed at "http://" & the feed address: a refresh (emptyItemListFirst) or rows added after
// the ones shown. The rows shown stay until the new ones are there. Without a feed the list gets
// the one row "Feed Unavailable", whose tooltip, like the line below it, says why. The link list
// then holds this listing's links, in feed order.
void Form1::listFeed(bool emptyItemListFirst) {
    const BusyPointer busy;
    clsXMLWeb web(platform_.requests());
    if (showsNoItems(*itemList_))
        listLine_->say(QStringLiteral("Reading %1\u2026").arg(Label7->text()));
    const QString feedAddress = feedAddressToFetch();
    const FeedListing listing = listFeedAnswer(fetchFeedAnswer(web, feedAddress), feedAddress);
    List2->clear();
    if (emptyItemListFirst)
        itemList_->clear();
    lastListingFailure_ = listing.failureText();
    if (!listing)
        itemList_->appendNotice(QStringLiteral("Feed Unavailable"), lastListingFailure_);
    itemList_->appendRows(listing.rows);
    showLinks(listing.rows);
    spanNotices();
    if (!listing)
        listLine_->say(lastListingFailure_);
    else
        listLine_->say(showsNoItems(*itemList_) ? QStringLiteral("The feed lists no items.") : QString());
}

QString Form1::feedAddressToFetch() const {
    return QStringLiteral("http://") + Label7->text();
}

// The spans follow their rows through sorting and go with a refresh's emptied list.
void Form1::spanNotices() {
    for (int row = 0; row < itemList_->rowCount(); ++row)
        if (itemList_->isNoticeAt(row))
            ListView1->setFirstColumnSpanned(row, {}, true);
}

void Form1::showLinks(const FeedRows& rows) {
    QStringList links;
    links.reserve(qsizetype(rows.size()));
    for (const FeedRow& row : rows)
        links << QString::fromUtf8(row.link.data(), qsizetype(row.link.size()));
    List2->addItems(links);
}
