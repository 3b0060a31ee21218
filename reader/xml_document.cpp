#include "reader/xml_document.h"

#include "reader/display_text.h"

#include <cstring>

namespace {

bool isRawControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// The bytes without raw control characters, which XML forbids and real feeds still carry; a NUL
// among them would end every text early.
QByteArray withoutRawControls(QByteArray bytes) {
    char* data = bytes.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (!isRawControlByte(data[i]))
            data[kept++] = data[i];
    }
    bytes.truncate(kept);
    return bytes;
}

// Writes the character data of `element` and everything below it, references in text decoded,
// walking the subtree without recursion.
void writeCharacterData(pugi::xml_node element, ShownTextWriter& out) {
    pugi::xml_node node = element.first_child();
    while (node && node != element) {
        if (node.type() == pugi::node_pcdata)
            out.append(node.value(), true);
        else if (node.type() == pugi::node_cdata)
            out.append(node.value(), false);
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node != element && !node.next_sibling())
            node = node.parent();
        if (node != element)
            node = node.next_sibling();
    }
}

// Keeps what a failed parse read when the root element was complete, dropping the nodes after it.
// pugixml keeps the nodes read before an error and starts a second top-level element only after
// the first one's end tag, so such a failure lies in text after the document (real feeds carry
// scripts injected after their end). Returns whether the root was kept.
bool keepCompleteRoot(pugi::xml_document& document) {
    const pugi::xml_node root = document.document_element();
    bool complete = false;
    for (pugi::xml_node after = root ? root.next_sibling() : pugi::xml_node(); after;) {
        const pugi::xml_node next = after.next_sibling();
        complete = complete || after.type() == pugi::node_element;
        document.remove_child(after);
        after = next;
    }
    return complete;
}

} // namespace

std::string_view XmlNode::shownText(std::string& scratch) const {
    scratch.clear();
    if (!node_)
        return {};
    const pugi::xml_node child = node_.first_child();
    // The common case, one text that shows as it stands, is decided in one pass over it.
    if (child && !child.next_sibling() && child.type() == pugi::node_pcdata) {
        const std::string_view text = child.value();
        // A text with a reference is written out at once; the check would stop at its "&".
        if (std::memchr(text.data(), '&', text.size()) == nullptr && isShownAsItStandsWithoutReferences(text))
            return text;
    }
    ShownTextWriter writer(scratch);
    writeCharacterData(node_, writer);
    return scratch;
}

QString XmlNode::Text() const {
    std::string scratch;
    const std::string_view text = shownText(scratch);
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

std::string_view shownAttribute(pugi::xml_attribute attribute, std::string& scratch) {
    scratch.clear();
    const std::string_view value = attribute.value();
    if (isShownAsItStandsWithoutReferences(value))
        return value;
    ShownTextWriter(scratch).append(value, true);
    return scratch;
}

XmlDocument::Outcome XmlDocument::load(QByteArray utf8) {
    document_.reset();
    bytes_ = std::move(utf8);
    // Most feeds carry no NUL; the pass that drops raw control characters runs only for those that do.
    if (!bytes_.isEmpty() && std::memchr(bytes_.constData(), 0, size_t(bytes_.size())))
        bytes_ = withoutRawControls(std::move(bytes_));
    // Parsed in place: the document's texts point into bytes_, which lives as long as the document.
    // References are left as written (no parse_escapes) and decoded when a text is read, HTML's named
    // ones included; no DTD is read and no entity expanded. parse_ws_pcdata keeps the white space
    // between child elements, which separates words in a text.
    constexpr unsigned options = (pugi::parse_default & ~pugi::parse_escapes) | pugi::parse_ws_pcdata;
    const pugi::xml_parse_result result =
        document_.load_buffer_inplace(bytes_.data(), size_t(bytes_.size()), options, pugi::encoding_utf8);
    if (result)
        return Outcome::Parsed;
    if (keepCompleteRoot(document_))
        return Outcome::RootKept;
    document_.reset();
    bytes_.clear();
    return Outcome::Failed;
}

bool XmlDocument::loadXML(const QString& text) {
    return load(text.toUtf8()) == Outcome::Parsed;
}

namespace {

XmlNodeList elementsNamed(const pugi::xml_document& document, const char* name, bool insideMatches) {
    std::vector<pugi::xml_node> found;
    const auto named = [name](pugi::xml_node element) { return std::strcmp(element.name(), name) == 0; };
    visitElements(document, named, insideMatches, [&found](pugi::xml_node element) {
        found.push_back(element);
        return true;
    });
    return XmlNodeList(std::move(found));
}

} // namespace

XmlNodeList XmlDocument::getElementsByTagName(const char* name) const {
    return elementsNamed(document_, name, true);
}

XmlNodeList XmlDocument::outermostElementsByTagName(const char* name) const {
    return elementsNamed(document_, name, false);
}

bool XmlDocument::hasElementNamed(const char* name) const {
    bool found = false;
    const auto named = [name](pugi::xml_node element) { return std::strcmp(element.name(), name) == 0; };
    visitElements(document_, named, true, [&found](pugi::xml_node) { return !(found = true); });
    return found;
}
