#include "reader/rss_item.h"

#include "reader/xml_document.h"

#include <string>
#include <string_view>

namespace {

std::string_view prefixOf(pugi::xml_node element) {
    const std::string_view name = element.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

// The first "title", "link", "pubDate" and "dc:date" children of an item, found in one walk over them.
struct ItemChildren {
    pugi::xml_node title, link, pubDate, dcDate;
};

ItemChildren itemChildren(pugi::xml_node item) {
    const std::string_view prefix = prefixOf(item);
    ItemChildren found;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        std::string_view name = child.name();
        if (name == "dc:date") {
            found.dcDate = found.dcDate ? found.dcDate : child;
            continue;
        }
        if (!name.starts_with(prefix))
            continue;
        name.remove_prefix(prefix.size());
        pugi::xml_node* const slot = name == "title"     ? &found.title
                                     : name == "link"    ? &found.link
                                     : name == "pubDate" ? &found.pubDate
                                                         : nullptr;
        if (slot && !*slot && child.type() == pugi::node_element)
            *slot = child;
    }
    return found;
}

// Room for the texts of one item, used again for the next so that a long text costs no allocation per item.
struct ItemTexts {
    std::string title, link, date;
};

void appendRssItemRow(pugi::xml_node item, RssVersion version, FeedRows& rows, ItemTexts& texts) {
    const ItemChildren children = itemChildren(item);
    const pugi::xml_node date = children.pubDate || version == RssVersion::Rss2 ? children.pubDate : children.dcDate;
    rows.appendItem(XmlNode(children.title).shownText(texts.title), XmlNode(date).shownText(texts.date),
                    XmlNode(children.link).shownText(texts.link));
}

} // namespace

void appendRssItemRows(pugi::xml_node top, RssVersion version, FeedRows& rows) {
    const auto isItem = [version](pugi::xml_node element) {
        const std::string_view name = element.name();
        return name == "item" || (version == RssVersion::Rss1 && name.ends_with(":item"));
    };
    ItemTexts texts;
    visitElements(top, isItem, false, [&](pugi::xml_node item) {
        appendRssItemRow(item, version, rows, texts);
        return true;
    });
}
