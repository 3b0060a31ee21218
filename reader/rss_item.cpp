#include "reader/rss_item.h"

#include "reader/xml_document.h"

#include <string>
#include <string_view>

namespace {

// The first child named `prefix` + `local`; prefix is empty or ends with ":".
pugi::xml_node prefixedChild(pugi::xml_node item, std::string_view prefix, const char* local, std::string& name) {
    if (prefix.empty())
        return item.child(local);
    name.assign(prefix);
    name += local;
    return item.child(name.c_str());
}

std::string_view prefixOf(pugi::xml_node element) {
    const std::string_view name = element.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon + 1);
}

void appendRssItemRow(pugi::xml_node item, RssVersion version, FeedRows& rows) {
    const std::string_view prefix = prefixOf(item);
    std::string name, titleText, linkText, dateText;
    const XmlNode title(prefixedChild(item, prefix, "title", name));
    const XmlNode link(prefixedChild(item, prefix, "link", name));
    pugi::xml_node date = prefixedChild(item, prefix, "pubDate", name);
    if (!date && version == RssVersion::Rss1)
        date = item.child("dc:date");
    rows.appendItem(title.shownText(titleText), XmlNode(date).shownText(dateText), link.shownText(linkText));
}

} // namespace

void appendRssItemRows(pugi::xml_node top, RssVersion version, FeedRows& rows) {
    const auto isItem = [version](pugi::xml_node element) {
        const std::string_view name = element.name();
        return name == "item" || (version == RssVersion::Rss1 && name.ends_with(":item"));
    };
    visitElements(top, isItem, false, [&](pugi::xml_node item) {
        appendRssItemRow(item, version, rows);
        return true;
    });
}
