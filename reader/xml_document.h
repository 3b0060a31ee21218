#pragma once

#include <QByteArray>
#include <QString>

#include <pugixml.hpp>

#include <vector>

// The text of an element as the list shows it: surrounding white space trimmed, inner runs of
// white space as one space, control characters (and bidirectional overrides) dropped.
QString displayText(const QString& raw);

// One element of an XmlDocument; a null node (from an absent child) gives empty text.
class XmlNode {
public:
    XmlNode() = default;
    explicit XmlNode(pugi::xml_node node)
        : node_(node) {}

    // Whether the node is absent.
    bool isNull() const { return !node_; }
    // All character data below the element (text and CDATA, in document order) as displayText() shows it.
    QString Text() const;
    // The first child element named exactly `name` (prefix included); a null node when there is none.
    XmlNode firstChild(const char* name) const { return XmlNode(node_.child(name)); }

    // The pugixml node, for reading what this layer does not offer (attributes).
    pugi::xml_node node() const { return node_; }

private:
    pugi::xml_node node_;
};

// Elements of one name in document order, fetched once: Item(i) is a constant-time lookup.
class XmlNodeList {
public:
    XmlNodeList() = default;
    explicit XmlNodeList(std::vector<pugi::xml_node> nodes)
        : nodes_(std::move(nodes)) {}

    // Number of elements in the list.
    int length() const { return int(nodes_.size()); }
    // Element i counted from 0; a null node when i is out of range.
    XmlNode Item(int i) const { return i >= 0 && i < length() ? XmlNode(nodes_[size_t(i)]) : XmlNode(); }

private:
    std::vector<pugi::xml_node> nodes_;
};

// An XML document on pugixml. Parsing never expands entities beyond XML's own, never fetches
// anything, and no walk over the tree recurses, so a document's depth cannot exhaust the stack.
class XmlDocument {
public:
    // Parses `text`; a document that does not parse leaves the document empty and returns false,
    // except that a complete root element followed by ill-formed text is kept (still returning false).
    // XML forbids NUL and real feeds still carry it: where the text holds a NUL or a reference to
    // one (which would end every text early), those and all raw control characters are dropped first.
    // Other control characters stay in the document; Text() drops them.
    bool loadXML(const QString& text);
    // Every element named exactly `name` (prefix included), anywhere in the document, in document order.
    XmlNodeList getElementsByTagName(const char* name) const;
    // Like getElementsByTagName, without searching inside a match: an element within one of its own name is left out.
    XmlNodeList outermostElementsByTagName(const char* name) const;
    // Whether getElementsByTagName(name) would find anything; stops at the first match.
    bool hasElementNamed(const char* name) const;

    // The document element; a null node when nothing parsed.
    pugi::xml_node root() const { return document_.document_element(); }

private:
    QByteArray bytes_;
    pugi::xml_document document_;
};
