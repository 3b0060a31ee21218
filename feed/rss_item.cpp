#include "feed/rss_item.h"

#include "feed/link_resolution.h"
#include "feed/xml_document.h"

#include <QByteArray>
#include <QString>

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

// The first "title", "link" and "pubDate" children of an item, and of the Dublin Core dates that
// stand in for a missing "pubDate", found in one walk over them.
struct ItemChildren {
    enum Slot { Title, Link, PubDate, DcDate, DcIssued, DcModified, DcCreated, Slots, None = Slots };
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

// The slot of a Dublin Core date named `name` ("dc:date", "dcterms:issued", "dcterms:modified",
// "dcterms:created", written with these usual prefixes); None for any other name.
ItemChildren::Slot dublinCoreSlotFor(const char* name) {
    if (name[0] != 'd' || name[1] != 'c')
        return ItemChildren::None;
    if (nameIs(name + 2, ":date"))
        return ItemChildren::DcDate;
    if (std::strncmp(name + 2, "terms:", 6) != 0)
        return ItemChildren::None;
    const char* const local = name + 8;
    if (nameIs(local, "issued"))
        return ItemChildren::DcIssued;
    if (nameIs(local, "modified"))
        return ItemChildren::DcModified;
    return nameIs(local, "created") ? ItemChildren::DcCreated : ItemChildren::None;
}

// With these three found, the Dublin Core dates are no longer read: "pubDate" comes first.
constexpr unsigned enoughChildren =
    (1u << ItemChildren::Title) | (1u << ItemChildren::Link) | (1u << ItemChildren::PubDate);
// Every child is read.
constexpr unsigned allChildren = ~0u;

// Fills `found` with the children of `item` named `prefix` and a slot's name, and its first Dublin
// Core dates, until the slots of `enough` are filled. Each child costs its name() and a
// next_sibling(), both calls into pugixml: an XmlDocument keeps no processing instruction or
// declaration, so a child with a name is an element and one without is text.
void findItemChildren(pugi::xml_node item, std::string_view prefix, unsigned enough, ItemChildren& found) {
    found.filled = 0;
    for (pugi::xml_node child = item.first_child();; child = child.next_sibling()) {
        const char* const name = child.name();
        if (name[0] == '\0') {
            // Text, or past the last child.
            if (child.type() == pugi::node_null)
                return;
            continue;
        }
        if (const ItemChildren::Slot date = dublinCoreSlotFor(name); date != ItemChildren::None) {
            if (!found.has(date))
                found.fill(date, child);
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

// The item's date: its "pubDate", else the first Dublin Core date it has, in the order of the slots.
std::string_view itemDate(pugi::xml_node item, std::string_view prefix, ItemChildren& children, std::string& scratch) {
    const std::string_view pubDate = children.shownText(ItemChildren::PubDate, scratch);
    if (!pubDate.empty())
        return pubDate;
    // An empty "pubDate" may have ended the walk before the dates that stand in for it.
    if (children.has(ItemChildren::PubDate))
        findItemChildren(item, prefix, allChildren, children);
    for (int slot = ItemChildren::DcDate; slot <= ItemChildren::DcCreated; ++slot) {
        const std::string_view date = children.shownText(ItemChildren::Slot(slot), scratch);
        if (!date.empty())
            return date;
    }
    return {};
}

// Whether `text` starts with `start` (lower case ASCII), compared without case.
bool startsWithNoCase(std::string_view text, std::string_view start) {
    if (text.size() < start.size())
        return false;
    for (size_t i = 0; i < start.size(); ++i) {
        const char c = text[i];
        if ((c >= 'A' && c <= 'Z' ? char(c + ('a' - 'A')) : c) != start[i])
            return false;
    }
    return true;
}

// The text of the item's first "guid" when it is a permalink, its isPermaLink absent or true, that
// is an http(s) address; empty otherwise.
std::string_view permalinkGuid(pugi::xml_node item, std::string_view prefix, std::string& scratch) {
    const std::string name = std::string(prefix) + "guid";
    const pugi::xml_node guid = item.child(name.c_str());
    if (!guid)
        return {};
    std::string flagText;
    const pugi::xml_attribute flag = guid.attribute("isPermaLink");
    const std::string_view permaLink = shownAttribute(flag, flagText);
    if (flag && !(permaLink.size() == 4 && startsWithNoCase(permaLink, "true")))
        return {};
    const std::string_view text = XmlNode(guid).shownText(scratch);
    return startsWithNoCase(text, "http://") || startsWithNoCase(text, "https://") ? text : std::string_view();
}

// Bounds the climb from an item towards the root in search of xml:base, so that items deep in a
// deep document cost no more than shallow ones; bases further up than this, but the root's, are not read.
constexpr int levelsClimbed = 64;

// The document element of the document `node` lies in.
pugi::xml_node rootElementOf(pugi::xml_node node) {
    pugi::xml_node child = node.root().first_child();
    while (child && child.type() != pugi::node_element)
        child = child.next_sibling();
    return child;
}

// The base that relative links of items resolve against: the feed's address with the xml:base of
// the root and of each element down to the link applied, outermost first. The base of an item's
// parent is kept for the item's siblings, which mostly share it.
class ItemBase {
public:
    explicit ItemBase(const QString& feedAddress)
        : feedAddress_(feedAddress) {}

    // The base in force on the element `link` of `item`.
    QString of(pugi::xml_node item, pugi::xml_node link) {
        const pugi::xml_node parent = item.parent();
        if (parent != parent_) {
            parent_ = parent;
            parentBase_ = baseOn(parent);
        }
        return xmlBaseOf(link, xmlBaseOf(item, parentBase_));
    }

private:
    // The base in force on `element` and below.
    QString baseOn(pugi::xml_node element) const {
        if (element.type() != pugi::node_element)
            return feedAddress_;
        const pugi::xml_node root = rootElementOf(element);
        pugi::xml_node withBase[levelsClimbed];
        int count = 0;
        pugi::xml_node node = element;
        for (int level = 0; level < levelsClimbed && node != root; ++level, node = node.parent()) {
            if (node.attribute("xml:base"))
                withBase[count++] = node;
        }
        QString base = xmlBaseOf(root, feedAddress_);
        while (count > 0)
            base = xmlBaseOf(withBase[--count], base);
        return base;
    }

    const QString& feedAddress_;
    pugi::xml_node parent_;
    QString parentBase_;
};

// Room for one item's children and texts, used again for the next: a long text then costs no
// allocation per item, and the children's nodes (whose constructor is a call into pugixml) no construction.
struct ItemRoom {
    explicit ItemRoom(const QString& feedAddress)
        : base(feedAddress) {}

    ItemChildren children;
    std::string title, link, date;
    QByteArray resolvedLink;
    ItemBase base;
};

// The item's link as the list shows it: its "link", resolved when relative, else its permalink guid.
std::string_view itemLink(pugi::xml_node item, std::string_view prefix, ItemRoom& room) {
    const std::string_view link = room.children.shownText(ItemChildren::Link, room.link);
    if (link.empty())
        return permalinkGuid(item, prefix, room.link);
    if (startsWithScheme(link))
        return link;
    const QString base = room.base.of(item, room.children.nodes[ItemChildren::Link]);
    room.resolvedLink = resolveReference(base, QString::fromUtf8(link.data(), qsizetype(link.size()))).toUtf8();
    return std::string_view(room.resolvedLink.constData(), size_t(room.resolvedLink.size()));
}

void appendRssItemRow(pugi::xml_node item, RssVersion version, FeedRows& rows, ItemRoom& room) {
    // Only RSS 1.0 reads items with a prefix ("rss:item"), which their children share.
    const std::string_view prefix = version == RssVersion::Rss1 ? prefixOf(item.name()) : std::string_view();
    ItemChildren& children = room.children;
    findItemChildren(item, prefix, enoughChildren, children);
    const std::string_view date = itemDate(item, prefix, children, room.date);
    rows.appendItem(children.shownText(ItemChildren::Title, room.title), date, itemLink(item, prefix, room));
}

} // namespace

void appendRssItemRows(pugi::xml_node top, RssVersion version, const QString& feedAddress, FeedRows& rows) {
    const auto isItem = [version](const char* name) {
        return nameIs(name, "item") || (version == RssVersion::Rss1 && std::string_view(name).ends_with(":item"));
    };
    ItemRoom room(feedAddress);
    visitElements(top, isItem, false, [&](pugi::xml_node item) {
        appendRssItemRow(item, version, rows, room);
        return true;
    });
}
