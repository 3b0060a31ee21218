#include "reader/main_window.h"

#include "web/feed_fetch.h"
#include "feed/feed_listing.h"
#include "reader/item_list_model.h"
#include "web/xml_web.h"
#include "window/change_message.h"
#include "window/change_notifier.h"

#include <QPointer>
#include <QTimer>

void Form1::createChangeNotifier() {
    notifier_ = new ChangeNotifier(
        platform_.notifications, platform_.tray, platform_.shell,
        [window = QPointer<Form1>(this)] {
            // A click on the notification can come during a request's wait:
            // the window is shown once the wait is over.
            if (window)
                QTimer::singleShot(0, window, &Form1::restoreWindow);
        },
        this);
}

// The watch's answer is the feed itself when its server sent a document; a check that read only
// the headers leaves it empty, and the feed is then fetched once, as a listing does.
void Form1::announceChange(const QByteArray& document, const QString& contentType) {
    const QString feedAddress = feedAddressToFetch();
    FeedAnswer answer;
    if (!document.isEmpty()) {
        // A new stamp comes only from a 2xx answer.
        answer.body = document;
        answer.contentType = contentType.toLatin1();
        answer.status = 200;
    } else {
        clsXMLWeb web(platform_.requests());
        answer = fetchFeedAnswer(web, feedAddress);
    }
    const FeedListing listing = listFeedAnswer(answer, feedAddress);
    notifier_->announce(windowTitle(), newRows(listing.rows, rowsShown()));
}

QVector<ShownRow> Form1::rowsShown() const {
    QVector<ShownRow> rows;
    rows.reserve(itemList_->rowCount());
    for (int row = 0; row < itemList_->rowCount(); ++row)
        rows.append(itemList_->rowAt(row));
    return rows;
}
