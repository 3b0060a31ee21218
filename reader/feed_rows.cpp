#include "reader/feed_rows.h"

#include "reader/xml_document.h"

QVector<FeedRow> feedRows(const QString& feedText) {
    XmlDocument document;
    document.loadXML(feedText);
    return feedRows(document);
}

QVector<FeedRow> feedRows(const XmlDocument& document) {
    if (!document.hasElementNamed("title"))
        return {FeedRow{feedUnavailableText(), {}, {}, {}}};
    return rssItemRows(document);
}

QVector<FeedRow> rssItemRows(const XmlDocument& document) {
    const XmlNodeList items = document.outermostElementsByTagName("item");
    QVector<FeedRow> rows;
    rows.reserve(items.length());
    for (int i = 0; i < items.length(); ++i) {
        const XmlNode item = items.Item(i);
        rows.append(FeedRow{QString::number(i + 1), item.firstChild("title").Text(), item.firstChild("pubDate").Text(),
                            item.firstChild("link").Text()});
    }
    return rows;
}
