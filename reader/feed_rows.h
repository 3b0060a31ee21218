#pragma once

#include "reader/item_list_model.h"

#include <QString>
#include <QVector>

class XmlDocument;

// The text of the one row shown when there is no feed to list.
inline QString feedUnavailableText() {
    return QStringLiteral("Feed Unavailable");
}

// The rows of the item list for a fetched feed text, in feed order, serials counted from 1.
// An Atom feed lists its entries (atomEntryRows), relative links resolved against `feedAddress`,
// the address the text was fetched from. Any other text with no "title" element anywhere
// (nothing fetched, not XML) gives the one row "Feed Unavailable" without a link; RSS 1.0 lists
// its items with rdfItemRows, any other feed with rssItemRows; titles without items give no rows.
QVector<FeedRow> feedRows(const QString& feedText, const QString& feedAddress = {});
QVector<FeedRow> feedRows(const XmlDocument& document, const QString& feedAddress = {});

// One row per RSS `item` element (2.0, 0.9x and 1.0), wherever it stands (but not inside another item), from its own
// first "title", "link" and "pubDate" children; a missing child leaves its cell empty.
QVector<FeedRow> rssItemRows(const XmlDocument& document);
