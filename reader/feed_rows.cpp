#include "reader/feed_rows.h"

#include "reader/atom_rows.h"
#include "reader/rdf_rows.h"
#include "reader/xml_document.h"

#include <charconv>

namespace {

// The serial's text, written without the locale machinery of QString::number: one row each, so it counts.
QString serialText(int serial) {
    char digits[12];
    const char* const end = std::to_chars(digits, digits + sizeof digits, serial).ptr;
    return QString::fromLatin1(digits, end - digits);
}

} // namespace

QVector<FeedRow> feedRows(const QString& feedText, const QString& feedAddress) {
    XmlDocument document;
    document.loadXML(feedText);
    return feedRows(document, feedAddress);
}

QVector<FeedRow> feedRows(const XmlDocument& document, const QString& feedAddress) {
    if (isAtomFeed(document))
        return atomEntryRows(document, feedAddress);
    if (!document.hasElementNamed("title"))
        return {FeedRow{feedUnavailableText(), {}, {}, {}}};
    return isRdfFeed(document) ? rdfItemRows(document) : rssItemRows(document);
}

QVector<FeedRow> rssItemRows(const XmlDocument& document) {
    const XmlNodeList items = document.outermostElementsByTagName("item");
    QVector<FeedRow> rows;
    rows.reserve(items.length());
    for (int i = 0; i < items.length(); ++i) {
        const XmlNode item = items.Item(i);
        rows.append(FeedRow{serialText(i + 1), item.firstChild("title").Text(), item.firstChild("pubDate").Text(),
                            item.firstChild("link").Text()});
    }
    return rows;
}
