#include "feed/atom_rows.h"

#include "text/display_text.h"
#include "feed/html_text.h"
#include "feed/link_resolution.h"
#include "feed/xml_document.h"
#include "feed/xml_namespace.h"

#include <initializer_list>
#include <string>
#include <string_view>

namespace {

constexpr std::string_view atom1Namespace = "http://www.w3.org/2005/Atom";
constexpr std::string_view atom03Namespace = "http://purl.org/atom/ns#";

// What tells the two Atoms apart when reading an entry.
struct AtomDialect {
    std::string_view ns;
    // The date elements in the order they are preferred.
    std::initializer_list<std::string_view> dates;
};

const AtomDialect atom1{atom1Namespace, {"published", "updated"}};
const AtomDialect atom03{atom03Namespace, {"issued", "modified", "created"}};

// The first child of `parent` named `local` in the dialect's namespace; a null node when there is none.
pugi::xml_node firstChild(const NamespaceScope& parent, const AtomDialect& dialect, std::string_view local) {
    pugi::xml_node found;
    visitChildElements(parent, dialect.ns, local, [&found](const NamespaceScope& child) {
        found = child.element();
        return false;
    });
    return found;
}

bool isEscapedHtml(pugi::xml_node title) {
    const std::string_view type = title.attribute("type").value();
    return type == "html" || std::string_view(title.attribute("mode").value()) == "escaped";
}

bool isBase64(pugi::xml_node title) {
    return std::string_view(title.attribute("mode").value()) == "base64";
}

// Whether a title's type (Atom 0.3 gives media types) says it holds markup, to be read as HTML.
bool isMarkup(pugi::xml_node title) {
    const std::string_view type = title.attribute("type").value();
    return type == "html" || type == "xhtml" || type == "text/html" || type == "application/xhtml+xml";
}

// The text of an Atom 0.3 title with mode="base64", decoded (what is not UTF-8 in it as U+FFFD),
// then read as its type says.
std::string_view base64Construct(pugi::xml_node element, std::string_view encoded, std::string& scratch) {
    const QByteArray decoded = QByteArray::fromBase64(QByteArray(encoded.data(), qsizetype(encoded.size())));
    const QString text = QString::fromUtf8(decoded);
    scratch = displayText(isMarkup(element) ? htmlToText(text) : text).toStdString();
    return scratch;
}

// A text construct (title) as the list shows it: escaped HTML unescaped, XHTML and text as their
// text content, base64 decoded first.
std::string_view textConstruct(pugi::xml_node element, std::string& scratch) {
    const std::string_view text = XmlNode(element).shownText(scratch);
    if (text.empty())
        return text;
    if (isBase64(element))
        return base64Construct(element, text, scratch);
    if (!isEscapedHtml(element))
        return text;
    scratch = displayText(htmlToText(QString::fromUtf8(text.data(), qsizetype(text.size())))).toStdString();
    return scratch;
}

bool isAlternateLink(pugi::xml_node link) {
    const pugi::xml_attribute rel = link.attribute("rel");
    const std::string_view value = rel.value();
    return (!rel || value == "alternate" || value == "http://www.iana.org/assignments/relation/alternate") &&
           link.attribute("href");
}

// The entry's own address: the first alternate link's href, resolved against `entryBase`; empty without one.
QString entryLink(const NamespaceScope& entry, const AtomDialect& dialect, const QString& entryBase) {
    QString address;
    visitChildElements(entry, dialect.ns, "link", [&](const NamespaceScope& link) {
        if (!isAlternateLink(link.element()))
            return true;
        std::string scratch;
        const std::string_view href = shownAttribute(link.element().attribute("href"), scratch);
        address = resolveReference(xmlBaseOf(link.element(), entryBase),
                                   QString::fromUtf8(href.data(), qsizetype(href.size())));
        return false;
    });
    return address;
}

pugi::xml_node entryDate(const NamespaceScope& entry, const AtomDialect& dialect) {
    for (const std::string_view name : dialect.dates) {
        if (const pugi::xml_node date = firstChild(entry, dialect, name))
            return date;
    }
    return {};
}

} // namespace

AtomVersion atomVersionOf(const XmlDocument& document) {
    const std::string_view space = namespaceOfRootNamed(document.root(), "feed");
    if (space == atom1Namespace)
        return AtomVersion::Atom1;
    return space == atom03Namespace ? AtomVersion::Atom03 : AtomVersion::None;
}

void appendAtomRows(const XmlDocument& document, AtomVersion version, const QString& feedAddress, FeedRows& rows) {
    const AtomDialect& dialect = version == AtomVersion::Atom03 ? atom03 : atom1;
    const NamespaceScope feed(document.root());
    const QString feedBase = xmlBaseOf(feed.element(), feedAddress);
    std::string titleText, dateText;
    visitChildElements(feed, dialect.ns, "entry", [&](const NamespaceScope& entry) {
        const std::string_view title = textConstruct(firstChild(entry, dialect, "title"), titleText);
        const QByteArray link = entryLink(entry, dialect, xmlBaseOf(entry.element(), feedBase)).toUtf8();
        const std::string_view date = XmlNode(entryDate(entry, dialect)).shownText(dateText);
        rows.appendItem(title, date, std::string_view(link.constData(), size_t(link.size())));
        return true;
    });
}
