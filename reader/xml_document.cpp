#include "reader/xml_document.h"

#include <QByteArray>

#include <cstring>

namespace {

// Bidirectional embeddings, overrides and isolates: they can make a title read backwards.
bool isBidiControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isDropped(QChar c) {
    return (c.category() == QChar::Other_Control && !c.isSpace()) || isBidiControl(c.unicode());
}

bool isRawControlByte(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

// Length of a character reference to NUL ("&#0;", "&#x00;") at `at`, 0 when there is none there.
// pugixml would store the NUL and every text would end at it.
qsizetype nulReferenceLength(QByteArrayView bytes, qsizetype at) {
    qsizetype end = at + 2;
    if (end < bytes.size() && (bytes[end] == 'x' || bytes[end] == 'X'))
        ++end;
    const qsizetype digits = end;
    while (end < bytes.size() && bytes[end] == '0')
        ++end;
    return end > digits && end < bytes.size() && bytes[end] == ';' ? end + 1 - at : 0;
}

// The bytes without raw control characters and references to NUL, which XML forbids and real
// feeds still carry.
void dropForbiddenCharacters(QByteArray& bytes) {
    char* data = bytes.data();
    qsizetype kept = 0;
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        const char c = data[i];
        if (isRawControlByte(c))
            continue;
        if (c == '&' && i + 1 < bytes.size() && bytes[i + 1] == '#') {
            if (const qsizetype length = nulReferenceLength(bytes, i)) {
                i += length - 1;
                continue;
            }
        }
        data[kept++] = c;
    }
    bytes.truncate(kept);
}

// Appends the character data of `element` and everything below it, walking the subtree without recursion.
void appendCharacterData(pugi::xml_node element, std::string& out) {
    pugi::xml_node node = element.first_child();
    while (node && node != element) {
        if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata)
            out += node.value();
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

// The element's own text when it is a single text or CDATA child, the common case; null otherwise.
const char* singleCharacterData(pugi::xml_node element) {
    const pugi::xml_node child = element.first_child();
    if (!child || child.next_sibling())
        return nullptr;
    return child.type() == pugi::node_pcdata || child.type() == pugi::node_cdata ? child.value() : nullptr;
}

// Calls visit(element) for each element named `name` below `top`, in document order, without
// recursion, until visit returns false.
template <typename Visit> void visitElementsNamed(pugi::xml_node top, const char* name, Visit&& visit) {
    pugi::xml_node node = top.first_child();
    while (node) {
        if (node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0 && !visit(node))
            return;
        if (node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != top && !node.next_sibling())
            node = node.parent();
        node = node && node != top ? node.next_sibling() : pugi::xml_node();
    }
}

} // namespace

QString displayText(const QString& raw) {
    QString shown;
    shown.reserve(raw.size());
    bool pendingSpace = false;
    for (const QChar c : raw) {
        if (c.isSpace()) {
            pendingSpace = !shown.isEmpty();
        } else if (!isDropped(c)) {
            if (pendingSpace)
                shown += QLatin1Char(' ');
            pendingSpace = false;
            shown += c;
        }
    }
    return shown;
}

QString XmlNode::Text() const {
    if (!node_)
        return {};
    if (const char* single = singleCharacterData(node_))
        return displayText(QString::fromUtf8(single, qsizetype(std::strlen(single))));
    std::string data;
    appendCharacterData(node_, data);
    return displayText(QString::fromUtf8(data.data(), qsizetype(data.size())));
}

bool XmlDocument::loadXML(const QString& text) {
    QByteArray bytes = text.toUtf8();
    dropForbiddenCharacters(bytes);
    // parse_default: character and XML's own entity references are decoded, nothing else; no DTD is read.
    const pugi::xml_parse_result result =
        document_.load_buffer(bytes.constData(), size_t(bytes.size()), pugi::parse_default, pugi::encoding_utf8);
    if (!result)
        document_.reset();
    return bool(result);
}

XmlNodeList XmlDocument::getElementsByTagName(const char* name) const {
    std::vector<pugi::xml_node> found;
    visitElementsNamed(document_, name, [&found](pugi::xml_node element) {
        found.push_back(element);
        return true;
    });
    return XmlNodeList(std::move(found));
}

bool XmlDocument::hasElementNamed(const char* name) const {
    bool found = false;
    visitElementsNamed(document_, name, [&found](pugi::xml_node) { return !(found = true); });
    return found;
}
