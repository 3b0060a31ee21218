#pragma once

#include <pugixml.hpp>

#include <string_view>
#include <unordered_map>

// The part of an element's name after its prefix ("entry" for both "entry" and "atom:entry").
std::string_view localName(pugi::xml_node element);

// The namespace of a document's root element when its name past the prefix is `local`, else empty:
// the root's declarations are read only when its name matches.
std::string_view namespaceOfRootNamed(pugi::xml_node root, std::string_view local);

// The namespace declarations in effect at one element: its own, in front of those of the scope it
// stands in. Each element's attributes are read once, when its scope is made, so walking a document
// from its root down costs no more than the document's size however many declarations it carries.
class NamespaceScope {
public:
    // The scope of `element`; `outer` is the scope of its parent (null for the root) and must outlive this one.
    explicit NamespaceScope(pugi::xml_node element, const NamespaceScope* outer = nullptr);

    pugi::xml_node element() const { return element_; }
    // The namespace the element's own name is in; empty when its prefix (or the default) is not declared.
    std::string_view elementNamespace() const;
    // Whether the element is named `local` in the namespace `uri`, whatever prefix it is written with.
    bool isElement(std::string_view uri, std::string_view local) const;

private:
    std::string_view namespaceOfPrefix(std::string_view prefix) const;

    pugi::xml_node element_;
    const NamespaceScope* outer_;
    // Prefix (empty for the default namespace) to namespace, as declared on this element.
    std::unordered_map<std::string_view, std::string_view> declarations_;
};

// Calls visit(childScope) for each child element of `parent` named `local` in the namespace `uri`,
// in document order, until visit returns false. Children with another local name are passed over unread.
template <typename Visit>
void visitChildElements(const NamespaceScope& parent, std::string_view uri, std::string_view local, Visit&& visit) {
    for (pugi::xml_node child = parent.element().first_child(); child; child = child.next_sibling()) {
        if (child.type() != pugi::node_element || localName(child) != local)
            continue;
        const NamespaceScope scope(child, &parent);
        if (scope.elementNamespace() == uri && !visit(scope))
            return;
    }
}
