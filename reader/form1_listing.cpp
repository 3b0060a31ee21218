#include "reader/main_window.h"

#include "reader/feed_fetch.h"
#include "reader/feed_rows.h"
#include "reader/item_list_model.h"
#include "web/xml_web.h"

#include <QLabel>
#include <QListWidget>

// Lists the feed at "http://" & the feed address: a refresh (emptyItemListFirst) or rows added after
// the ones shown. The link list is emptied first, then holds this listing's links, in feed order.
void Form1::listFeed(bool emptyItemListFirst) {
    List2->clear();
    clsXMLWeb web(platform_.requests());
    if (emptyItemListFirst)
        itemList_->clear();
    const QString feedAddress = QStringLiteral("http://") + Label7->text();
    const QVector<FeedRow> rows = feedRows(fetchFeedText(web, feedAddress), feedAddress);
    itemList_->appendRows(rows);
    showLinks(rows);
}

void Form1::showLinks(const QVector<FeedRow>& rows) {
    QStringList links;
    links.reserve(rows.size());
    for (const FeedRow& row : rows) {
        if (row.serial != feedUnavailableText())
            links << row.link;
    }
    List2->addItems(links);
}
