#include "reader/xml_document.h"

#include <QByteArray>

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

// Bidirectional embeddings, overrides and isolates: they can make a title read backwards.
bool isBidiControl(char16_t c) {
    return (c >= 0x202A && c <= 0x202E) || (c >= 0x2066 && c <= 0x2069);
}

bool isDropped(QChar c) {
    return (c.category() == QChar::Other_Control && !c.isSpace()) || isBidiControl(c.unicode());
}

// Whether displayText would change nothing: no white space but single inner spaces, nothing dropped.
// Most texts are like that; checking first spares a copy.
bool isShownAsItStands(QStringView text) {
    if (text.isEmpty())
        return true;
    if (text.front().isSpace() || text.back().isSpace())
        return false;
    bool afterSpace = false;
    for (const QChar c : text) {
        const char16_t code = c.unicode();
        if (code > 0x20 && code < 0x7f) {
            afterSpace = false;
        } else if (code == u' ') {
            if (afterSpace)
                return false;
            afterSpace = true;
        } else if (code < 0x80 || c.isSpace() || isDropped(c)) {
            return false;
        } else {
            afterSpace = false;
        }
    }
    return true;
}

// Whether the UTF-8 sequence starting at bytes[at] (a byte of 0x80 or above) encodes a character
// displayText changes: a C1 control, a white-space character or a bidirectional control. Those are
// U+0080-U+00A0, U+1680, U+2000-U+200A, U+2028-U+202F, U+205F, U+2066-U+2069 and U+3000.
bool isChangedSequence(std::string_view bytes, size_t at) {
    const auto byte = [&bytes](size_t i) { return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0u; };
    const unsigned lead = byte(at), second = byte(at + 1), third = byte(at + 2);
    switch (lead) {
    case 0xC2:
        return second <= 0xA0;
    case 0xE1:
        return second == 0x9A && third == 0x80;
    case 0xE2:
        return (second == 0x80 && (third <= 0x8A || (third >= 0xA8 && third <= 0xAF))) ||
               (second == 0x81 && (third == 0x9F || (third >= 0xA6 && third <= 0xA9)));
    case 0xE3:
        return second == 0x80 && third == 0x80;
    default:
        return false;
    }
}

constexpr std::uint64_t everyByte = 0x0101010101010101;
constexpr std::uint64_t highBits = 0x8080808080808080;

// A high bit in some byte of the word when a byte of `word` is below `value` (at most 0x80). Which
// bytes carry it is not exact above the first: a borrow can mark its neighbour too.
constexpr std::uint64_t bytesBelow(std::uint64_t word, unsigned value) {
    return (word - everyByte * value) & ~word & highBits;
}

// The high bit of every byte of `word` equal to `value`; as with bytesBelow, the byte above a
// marked one can be marked as well, but no equal byte is ever missed.
constexpr std::uint64_t bytesEqual(std::uint64_t word, unsigned value) {
    return bytesBelow(word ^ (everyByte * value), 1);
}

// Eight bytes of printable ASCII at `at` were checked at once: returns false when they hold two
// spaces in a row (or one right after `afterSpace`), which a spurious mark can also claim; the caller
// then takes the careful way, which is right for every text.
bool asciiWordShownAsItStands(std::uint64_t word, bool& afterSpace) {
    const std::uint64_t spaces = bytesEqual(word, ' ');
    if ((spaces & (spaces << 8)) || (afterSpace && (spaces & 0x80)))
        return false;
    afterSpace = (word >> 56) == ' ';
    return true;
}

bool isPrintableAsciiWord(std::uint64_t word) {
    return !((word & highBits) | bytesBelow(word, 0x20) | bytesEqual(word, 0x7f));
}

// isShownAsItStands for the UTF-8 text an element holds, decided on its bytes before any decoding,
// eight bytes at a time while they are printable ASCII. Bytes that are not valid UTF-8 decode to
// U+FFFD, which displayText keeps, so only the sequences isChangedSequence names and ASCII white
// space and controls matter.
bool isUtf8ShownAsItStands(std::string_view bytes) {
    bool afterSpace = true;
    for (size_t i = 0; i < bytes.size(); ++i) {
        std::uint64_t word = 0;
        if (std::endian::native == std::endian::little && i + sizeof word <= bytes.size()) {
            std::memcpy(&word, bytes.data() + i, sizeof word);
            if (isPrintableAsciiWord(word)) {
                if (!asciiWordShownAsItStands(word, afterSpace))
                    return false;
                i += sizeof word - 1;
                continue;
            }
        }
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (byte > 0x20 && byte < 0x7f) {
            afterSpace = false;
        } else if (byte == ' ') {
            if (afterSpace)
                return false;
            afterSpace = true;
        } else if (byte < 0xC2 || isChangedSequence(bytes, i)) {
            // ASCII controls and white space, DEL, and stray continuation bytes, which are rare
            // enough to take the careful way.
            return false;
        } else {
            while (i + 1 < bytes.size() && (static_cast<unsigned char>(bytes[i + 1]) & 0xC0) == 0x80)
                ++i;
            afterSpace = false;
        }
    }
    return !afterSpace || bytes.empty();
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

bool hasNulOrNulReference(QByteArrayView bytes) {
    // An empty view may have no data pointer at all, which memchr must never be given.
    if (bytes.isEmpty())
        return false;
    if (std::memchr(bytes.data(), 0, size_t(bytes.size())))
        return true;
    const char* const end = bytes.data() + bytes.size();
    for (const char* at = bytes.data(); at < end; ++at) {
        at = static_cast<const char*>(std::memchr(at, '&', size_t(end - at)));
        if (!at)
            return false;
        if (at + 1 < end && at[1] == '#' && nulReferenceLength(bytes, at - bytes.data()) > 0)
            return true;
    }
    return false;
}

// The bytes without raw control characters and references to NUL, which XML forbids and real
// feeds still carry.
QByteArray withoutForbiddenCharacters(QByteArray bytes) {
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
    return bytes;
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

enum class Inside { Searched, Skipped };

// Calls visit(element) for each element named `name` below `top`, in document order, without
// recursion, until visit returns false. With Inside::Skipped nothing below a match is searched.
template <typename Visit> void visitElementsNamed(pugi::xml_node top, const char* name, Inside inside, Visit&& visit) {
    pugi::xml_node node = top.first_child();
    while (node) {
        const bool matches = node.type() == pugi::node_element && std::strcmp(node.name(), name) == 0;
        if (matches && !visit(node))
            return;
        if (!(matches && inside == Inside::Skipped) && node.first_child()) {
            node = node.first_child();
            continue;
        }
        while (node && node != top && !node.next_sibling())
            node = node.parent();
        node = node && node != top ? node.next_sibling() : pugi::xml_node();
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

QString displayText(const QString& raw) {
    if (isShownAsItStands(raw))
        return raw;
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
    if (const char* single = singleCharacterData(node_)) {
        const std::string_view bytes(single);
        const QString text = QString::fromUtf8(bytes.data(), qsizetype(bytes.size()));
        return isUtf8ShownAsItStands(bytes) ? text : displayText(text);
    }
    std::string data;
    appendCharacterData(node_, data);
    return displayText(QString::fromUtf8(data.data(), qsizetype(data.size())));
}

bool XmlDocument::loadXML(const QString& text) {
    bytes_ = text.toUtf8();
    // Most feeds carry neither a NUL nor a reference to one; the full pass runs only for those that do.
    if (hasNulOrNulReference(bytes_))
        bytes_ = withoutForbiddenCharacters(std::move(bytes_));
    // Parsed in place: the document's texts point into bytes_, which lives as long as the document.
    // parse_default: character and XML's own entity references are decoded, nothing else; no DTD is read.
    // parse_ws_pcdata keeps the white space between child elements, which separates words in a text.
    const pugi::xml_parse_result result = document_.load_buffer_inplace(
        bytes_.data(), size_t(bytes_.size()), pugi::parse_default | pugi::parse_ws_pcdata, pugi::encoding_utf8);
    if (!result && !keepCompleteRoot(document_)) {
        document_.reset();
        bytes_.clear();
    }
    return bool(result);
}

namespace {

XmlNodeList elementsNamed(const pugi::xml_document& document, const char* name, Inside inside) {
    std::vector<pugi::xml_node> found;
    visitElementsNamed(document, name, inside, [&found](pugi::xml_node element) {
        found.push_back(element);
        return true;
    });
    return XmlNodeList(std::move(found));
}

} // namespace

XmlNodeList XmlDocument::getElementsByTagName(const char* name) const {
    return elementsNamed(document_, name, Inside::Searched);
}

XmlNodeList XmlDocument::outermostElementsByTagName(const char* name) const {
    return elementsNamed(document_, name, Inside::Skipped);
}

bool XmlDocument::hasElementNamed(const char* name) const {
    bool found = false;
    visitElementsNamed(document_, name, Inside::Searched, [&found](pugi::xml_node) { return !(found = true); });
    return found;
}
