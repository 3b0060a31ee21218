#include "reader/rss_item.h"

#include "reader/xml_document.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

std::string_view prefixOf(pugi::xml_node element) {
    const char* const name = element.name();
    const char* const colon = std::strchr(name, ':');
    return colon ? std::string_view(name, size_t(colon - name) + 1) : std::string_view();
}

// Whether the element name `name` is exactly `word`, read only as far as the first difference.
bool nameIs(const char* name, std::string_view word) {
    for (const char c : word) {
        if (*name++ != c)
            return false;
    }
    return *name == '\0';
}

// The first "title", "link", "pubDate" and "dc:date" children of an item, found in one walk over them.
struct ItemChildren {
    enum Slot { Title, Link, PubDate, DcDate, Slots, None = Slots };
    pugi::xml_node nodes[Slots];
    // One bit per slot filled, so that no node is tested for being null.
    unsigned filled = 0;

    bool has(Slot slot) const { return filled & (1u << slot); }
    void fill(Slot slot, pugi::xml_node node) {
        nodes[slot] = node;
        filled |= 1u << slot;
    }
};

// The slot of a child named `local` (its name past the item's prefix); None for any other name.
ItemChildren::Slot slotFor(const char* local) {
    switch (local[0]) {
    case 't':
        return nameIs(local + 1, "itle") ? ItemChildren::Title : ItemChildren::None;
    case 'l':
        return nameIs(local + 1, "ink") ? ItemChildren::Link : ItemChildren::None;
    case 'p':
        return nameIs(local + 1, "ubDate") ? ItemChildren::PubDate : ItemChildren::None;
    default:
        return ItemChildren::None;
    }
}

ItemChildren itemChildren(pugi::xml_node item) {
    const std::string_view prefix = prefixOf(item);
    // With these three found, "dc:date" is no longer read: "pubDate" comes first.
    constexpr unsigned enough =
        (1u << ItemChildren::Title) | (1u << ItemChildren::Link) | (1u << ItemChildren::PubDate);
    ItemChildren found;
    for (pugi::xml_node child = item.first_child(); child; child = child.next_sibling()) {
        const char* const name = child.name();
        if (name[0] == 'd' && nameIs(name + 1, "c:date")) {
            if (!found.has(ItemChildren::DcDate))
                found.fill(ItemChildren::DcDate, child);
            continue;
        }
        if (!prefix.empty() && std::strncmp(name, prefix.data(), prefix.size()) != 0)
            continue;
        const ItemChildren::Slot slot = slotFor(name + prefix.size());
        if (slot == ItemChildren::None || found.has(slot) || child.type() != pugi::node_element)
            continue;
        found.fill(slot, child);
        if ((found.filled & enough) == enough)
            break;
    }
    return found;
}

// Room for the texts of one item, used again for the next so that a long text costs no allocation per item.
struct ItemTexts {
    std::string title, link, date;
};

void appendRssItemRow(pugi::xml_node item, RssVersion version, FeedRows& rows, ItemTexts& texts) {
    const ItemChildren children = itemChildren(item);
    const bool pubDate = children.has(ItemChildren::PubDate) || version == RssVersion::Rss2;
    const pugi::xml_node date = children.nodes[pubDate ? ItemChildren::PubDate : ItemChildren::DcDate];
    rows.appendItem(XmlNode(children.nodes[ItemChildren::Title]).shownText(texts.title),
                    XmlNode(date).shownText(texts.date),
                    XmlNode(children.nodes[ItemChildren::Link]).shownText(texts.link));
}

} // namespace

void appendRssItemRows(pugi::xml_node top, RssVersion version, FeedRows& rows) {
    const auto isItem = [version](const char* name) {
        return nameIs(name, "item") || (version == RssVersion::Rss1 && std::string_view(name).ends_with(":item"));
    };
    ItemTexts texts;
    visitElements(top, isItem, false, [&](pugi::xml_node item) {
        appendRssItemRow(item, version, rows, texts);
        return true;
    });
}
