#include "reader/atom_rows.h"

#include "reader/html_text.h"
#include "reader/link_resolution.h"
#include "reader/xml_document.h"
#include "reader/xml_namespace.h"

#include <string_view>

namespace {

constexpr std::string_view atomNamespace = "http://www.w3.org/2005/Atom";

// The first child of `parent` named `local` in the Atom namespace; a null node when there is none.
pugi::xml_node firstAtomChild(const NamespaceScope& parent, std::string_view local) {
    pugi::xml_node found;
    visitChildElements(parent, atomNamespace, local, [&found](const NamespaceScope& child) {
        found = child.element();
        return false;
    });
    return found;
}

// A text construct (title) as the list shows it: escaped HTML unescaped, XHTML and text as their text content.
QString textConstruct(pugi::xml_node element) {
    const QString text = XmlNode(element).Text();
    return std::string_view(element.attribute("type").value()) == "html" ? displayText(htmlToText(text)) : text;
}

bool isAlternateLink(pugi::xml_node link) {
    const pugi::xml_attribute rel = link.attribute("rel");
    return (!rel || std::string_view(rel.value()) == "alternate") && link.attribute("href");
}

// The entry's own address: the first alternate link's href, resolved against `entryBase`; empty without one.
QString entryLink(const NamespaceScope& entry, const QString& entryBase) {
    QString address;
    visitChildElements(entry, atomNamespace, "link", [&](const NamespaceScope& link) {
        if (!isAlternateLink(link.element()))
            return true;
        // Shown as a link element's text is: control characters dropped, white space runs as one space.
        const QString href = displayText(QString::fromUtf8(link.element().attribute("href").value()));
        address = resolveReference(xmlBaseOf(link.element(), entryBase), href);
        return false;
    });
    return address;
}

QString entryDate(const NamespaceScope& entry) {
    const pugi::xml_node published = firstAtomChild(entry, "published");
    return XmlNode(published ? published : firstAtomChild(entry, "updated")).Text();
}

} // namespace

bool isAtomFeed(const XmlDocument& document) {
    return NamespaceScope(document.root()).isElement(atomNamespace, "feed");
}

QVector<FeedRow> atomEntryRows(const XmlDocument& document, const QString& feedAddress) {
    const NamespaceScope feed(document.root());
    const QString feedBase = xmlBaseOf(feed.element(), feedAddress);
    QVector<FeedRow> rows;
    visitChildElements(feed, atomNamespace, "entry", [&](const NamespaceScope& entry) {
        const QString serial = QString::number(rows.size() + 1);
        const QString title = textConstruct(firstAtomChild(entry, "title"));
        const QString link = entryLink(entry, xmlBaseOf(entry.element(), feedBase));
        rows.append(FeedRow{serial, title, entryDate(entry), link});
        return true;
    });
    return rows;
}
