/*
 * Finds the namespace of an element's name through scopes linked from child to parent. Making a
 * scope records the declarations on its own element, and a lookup starts there and follows outer_
 * until some scope declares the prefix. The map keys, the values and the returned views all point
 * into the pugixml document's strings, so the document must outlive them unchanged.
 */
#include "feed/xml_namespace.h"

namespace {

// The prefix of an element's name, empty for an unprefixed name.
std::string_view prefixOf(pugi::xml_node element) {
    const std::string_view name = element.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? std::string_view() : name.substr(0, colon);
}

} // namespace

std::string_view localName(pugi::xml_node element) {
    const std::string_view name = element.name();
    const size_t colon = name.find(':');
    return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

NamespaceScope::NamespaceScope(pugi::xml_node element, const NamespaceScope* outer)
    : element_(element)
    , outer_(outer) {
    constexpr std::string_view xmlns = "xmlns";
    for (const pugi::xml_attribute attribute : element.attributes()) {
        const std::string_view name = attribute.name();
        // The first declaration of a prefix wins, as try_emplace ignores a later one. A bare
        // "xmlns:" has 6 characters and fails the size test below, so it cannot take the default
        // namespace's empty key.
        if (name == xmlns)
            declarations_.try_emplace(std::string_view(), attribute.value());
        else if (name.size() > xmlns.size() + 1 && name.starts_with(xmlns) && name[xmlns.size()] == ':')
            declarations_.try_emplace(name.substr(xmlns.size() + 1), attribute.value());
    }
}

std::string_view NamespaceScope::elementNamespace() const {
    return namespaceOfPrefix(prefixOf(element_));
}

std::string_view namespaceOfRootNamed(pugi::xml_node root, std::string_view local) {
    // The scope is a temporary, but the view it returns points into the document and so outlasts
    // it.
    return localName(root) == local ? NamespaceScope(root).elementNamespace() : std::string_view();
}

bool NamespaceScope::isElement(std::string_view uri, std::string_view local) const {
    return localName(element_) == local && elementNamespace() == uri;
}

std::string_view NamespaceScope::namespaceOfPrefix(std::string_view prefix) const {
    for (const NamespaceScope* scope = this; scope; scope = scope->outer_) {
        // A declaration with an empty value counts as found: xmlns="" ends the walk and hides an
        // outer default.
        if (const auto found = scope->declarations_.find(prefix); found != scope->declarations_.end())
            return found->second;
    }
    return {};
}
