#pragma once

#include "feed/feed_rows.h"
#include "reader/item_list_model.h"

#include <QList>
#include <QString>

// The rows the window shows for a feed document: its rows' texts, or the one row "Feed Unavailable".
inline QList<ShownRow> shownRows(const QString& feed, const QString& feedAddress = {}) {
    const FeedListing listing = listFeedDocument(feed.toUtf8(), feedAddress);
    if (!listing)
        return {ShownRow{QStringLiteral("Feed Unavailable"), {}, {}, {}}};
    const auto text = [](std::string_view cell) { return QString::fromUtf8(cell.data(), qsizetype(cell.size())); };
    QList<ShownRow> rows;
    for (const FeedRow& row : listing.rows)
        rows << ShownRow{QString::number(row.serial), text(row.title), text(row.date), text(row.link)};
    return rows;
}
