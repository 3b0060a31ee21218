#pragma once

#include <QByteArray>

#include <pugixml.hpp>

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>

class TreeArena;

// One element of an XmlDocument; a null node (from an absent child) gives empty text.
class XmlNode {
public:
    explicit XmlNode(pugi::xml_node node)
        : node_(node) {}

    // All character data below the element (text and CDATA, in document order, references in text
    // decoded) as the list shows it (see shownUtf8): a view into the document, or into `scratch`.
    std::string_view shownText(std::string& scratch) const;

private:
    pugi::xml_node node_;
};

// What a walk over a tree does after visiting a node: go on to its children, go on past its
// subtree, or end.
enum class WalkStep { Into, Past, Stop };

namespace xml_walk {

// Moves `node` on to the next sibling of itself or of its nearest ancestor at most `depth` levels up,
// taking the levels climbed off `depth`; returns the type of the node reached, node_null past the last.
inline pugi::xml_node_type stepPastSubtree(pugi::xml_node& node, std::size_t& depth) {
    for (;;) {
        const pugi::xml_node sibling = node.next_sibling();
        const pugi::xml_node_type type = sibling.type();
        if (type != pugi::node_null) {
            node = sibling;
            return type;
        }
        if (depth == 0)
            return pugi::node_null;
        node = node.parent();
        --depth;
    }
}

} // namespace xml_walk

// Calls step(node, type) for each node below `top`, in document order and without recursion, and
// goes on as the WalkStep it returns says. Every accessor of pugixml's node is a call into the
// library, so a node costs only its type() and the first_child() or next_sibling() that moves on.
template <typename Step> void walkNodes(pugi::xml_node top, Step&& step) {
    pugi::xml_node node = top.first_child();
    pugi::xml_node_type type = node.type();
    // How many levels `node` lies below top's children: the walk ends where it would climb to top.
    std::size_t depth = 0;
    while (type != pugi::node_null) {
        const WalkStep next = step(node, type);
        if (next == WalkStep::Stop)
            return;
        if (next == WalkStep::Into) {
            const pugi::xml_node child = node.first_child();
            const pugi::xml_node_type childType = child.type();
            if (childType != pugi::node_null) {
                node = child;
                type = childType;
                ++depth;
                continue;
            }
        }
        type = xml_walk::stepPastSubtree(node, depth);
    }
}

// Calls visit(element) for each element below `top` whose name satisfies matches(name), in document
// order, without recursion, until visit returns false. Unless insideMatches, nothing below a match is searched.
template <typename Matches, typename Visit>
void visitElements(pugi::xml_node top, Matches&& matches, bool insideMatches, Visit&& visit) {
    walkNodes(top, [&](pugi::xml_node node, pugi::xml_node_type type) {
        if (type != pugi::node_element)
            return WalkStep::Past;
        if (!matches(node.name()))
            return WalkStep::Into;
        if (!visit(node))
            return WalkStep::Stop;
        return insideMatches ? WalkStep::Into : WalkStep::Past;
    });
}

// An attribute's value, references decoded, as the list shows it; a view into the document or `scratch`.
std::string_view shownAttribute(pugi::xml_attribute attribute, std::string& scratch);

// An XML document on pugixml. Parsing never expands an entity, never fetches anything, and no walk
// over the tree recurses, so a document's depth cannot exhaust the stack. The tree keeps elements,
// text and CDATA only (no comment, processing instruction, declaration or doctype): a node with a
// name is an element. The text an element starts with is the element's value, not a child node.
class XmlDocument {
public:
    XmlDocument();
    ~XmlDocument();
    XmlDocument(const XmlDocument&) = delete;
    XmlDocument& operator=(const XmlDocument&) = delete;

    enum class Outcome {
        Parsed,
        // The text does not parse, but its root element was complete and is kept (ill-formed text
        // after it, such as an injected script, is dropped).
        RootKept,
        // Nothing parsed; the document is empty.
        Failed,
        // The tree would take more than ten times the text (a flood of tiny elements); nothing is kept.
        TooLarge,
    };

    // Parses UTF-8 text in place. XML forbids raw control characters and real feeds still carry
    // them: where the text holds a NUL (which would end every text early), they are dropped first.
    // In a text dense with elements, empty elements without attributes ("<item/>") are dropped too.
    Outcome load(QByteArray utf8);
    // Whether an element named exactly `name` (prefix included) stands anywhere in the document;
    // stops at the first match.
    bool hasElementNamed(const char* name) const;

    // The document element; a null node when nothing parsed.
    pugi::xml_node root() const { return document_.document_element(); }
    // The text the document was parsed in, which its texts view.
    std::string_view text() const { return text_; }

private:
    // The feed that holds the document hands its spent tree to the rows it read.
    friend class ParsedFeed;

    // Frees the tree and keeps the text: views of texts stay valid until the document goes.
    void dropTree();
    // Frees the tree and hands over the memory it was built in, for texts kept of it to be copied
    // into (see RowTexts::takeMemory); null when the tree was built on the heap. The document's text
    // stays valid as long as the document and that memory both live.
    std::unique_ptr<TreeArena> takeTreeMemory();

    QByteArray bytes_;
    // The text parsed: bytes_, or a copy of it in the arena.
    std::string_view text_;
    bool textInArena_ = false;
    // What the tree is built in; it goes after the tree.
    std::unique_ptr<TreeArena> arena_;
    pugi::xml_document document_;
};
