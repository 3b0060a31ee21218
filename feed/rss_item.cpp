#include "feed/rss_item.h"

#include "feed/xml_document.h"

#include <cstring>
#include <string>
#include <string_view>

namespace {

// The prefix of an element name up to and including its colon; empty when the name has none.
std::string_view prefixOf(const char* name) {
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
    // Read only where `filled` says: a slot not filled may hold a child of an earlier item.
    pugi::xml_node nodes[Slots];
    // One bit per slot filled, so that no node is tested for being null.
    unsigned filled = 0;

    bool has(Slot slot) const { return filled & (1u << slot); }
    void fill(Slot slot, pugi::xml_node node) {
        nodes[slot] = node;
        filled |= 1u << slot;
    }
    // The shown text of the slot's child; empty when the item has none.
    std::string_view shownText(Slot slot, std::string& scratch) const {
        return has(slot) ? XmlNode(nodes[slot]).shownText(scratch) : std::string_view();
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

// Fills `found` with the children of `item` named `prefix` and a slot's name, and its first "dc:date".
// Each child costs its name() and a next_sibling(), both calls into pugixml: an XmlDocument keeps no
// processing instruction or declaration, so a child with a name is an element and one without is text.
void findItemChildren(pugi::xml_node item, std::string_view prefix, ItemChildren& found) {
    // With these three found, "dc:date" is no longer read: "pubDate" comes first.
    constexpr unsigned enough =
        (1u << ItemChildren::Title) | (1u << ItemChildren::Link) | (1u << ItemChildren::PubDate);
    found.filled = 0;
    for (pugi::xml_node child = item.first_child();; child = child.next_sibling()) {
        const char* const name = child.name();
        if (name[0] == '\0') {
            // Text, or past the last child.
            if (child.type() == pugi::node_null)
                return;
            continue;
        }
        if (name[0] == 'd' && nameIs(name + 1, "c:date")) {
            if (!found.has(ItemChildren::DcDate))
                found.fill(ItemChildren::DcDate, child);
            continue;
        }
        if (!prefix.empty() && std::strncmp(name, prefix.data(), prefix.size()) != 0)
            continue;
        const ItemChildren::Slot slot = slotFor(name + prefix.size());
        if (slot == ItemChildren::None || found.has(slot))
            continue;
        found.fill(slot, child);
        if ((found.filled & enough) == enough)
            return;
    }
}

// Room for one item's children and texts, used again for the next: a long text then costs no
// allocation per item, and the children's nodes (whose constructor is a call into pugixml) no construction.
struct ItemRoom {
    ItemChildren children;
    std::string title, link, date;
};

void appendRssItemRow(pugi::xml_node item, RssVersion version, FeedRows& rows, ItemRoom& room) {
    // Only RSS 1.0 reads items with a prefix ("rss:item"), which their children share.
    const std::string_view prefix = version == RssVersion::Rss1 ? prefixOf(item.name()) : std::string_view();
    ItemChildren& children = room.children;
    findItemChildren(item, prefix, children);
    const bool pubDate = children.has(ItemChildren::PubDate) || version == RssVersion::Rss2;
    rows.appendItem(children.shownText(ItemChildren::Title, room.title),
                    children.shownText(pubDate ? ItemChildren::PubDate : ItemChildren::DcDate, room.date),
                    children.shownText(ItemChildren::Link, room.link));
}

} // namespace

void appendRssItemRows(pugi::xml_node top, RssVersion version, FeedRows& rows) {
    const auto isItem = [version](const char* name) {
        return nameIs(name, "item") || (version == RssVersion::Rss1 && std::string_view(name).ends_with(":item"));
    };
    ItemRoom room;
    visitElements(top, isItem, false, [&](pugi::xml_node item) {
        appendRssItemRow(item, version, rows, room);
        return true;
    });
}
