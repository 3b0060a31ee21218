#include "text/character_references.h"

#include "text/html_entities.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr char32_t lastCodePoint = 0x10FFFF;

bool isAsciiDigit(char c) {
    return c >= '0' && c <= '9';
}

bool isAsciiAlphanumeric(char c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int hexValue(char c) {
    if (isAsciiDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A numeric reference at text[at] ("&#38;", "&#x26;"): appends its character and returns its length; 0 if none.
size_t numericReference(std::string_view text, size_t at, std::string& out) {
    size_t end = at + 2;
    const bool hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');
    if (hex)
        ++end;
    const size_t digits = end;
    char32_t value = 0;
    for (; end < text.size(); ++end) {
        const int digit = hex ? hexValue(text[end]) : (isAsciiDigit(text[end]) ? text[end] - '0' : -1);
        if (digit < 0)
            break;
        // Held just past the last code point once larger, so a long run of digits cannot overflow.
        value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), lastCodePoint + 1);
    }
    if (end == digits || end >= text.size() || text[end] != ';')
        return 0;
    if (value != 0)
        appendUtf8(value <= lastCodePoint && (value < 0xD800 || value > 0xDFFF) ? value : 0xFFFD, out);
    return end + 1 - at;
}

// A named reference at text[at] ("&hellip;"): appends its text and returns its length; 0 if none or unknown.
size_t namedReference(std::string_view text, size_t at, std::string& out) {
    size_t end = at + 1;
    while (end < text.size() && end - at <= longestHtmlReferenceName && isAsciiAlphanumeric(text[end]))
        ++end;
    if (end == at + 1 || end >= text.size() || text[end] != ';')
        return 0;
    const std::string_view name = text.substr(at + 1, end - at - 1);
    // XML's own five come first: they are nearly all references a feed holds.
    const std::string_view decoded = name == "amp"    ? std::string_view("&")
                                     : name == "lt"   ? std::string_view("<")
                                     : name == "gt"   ? std::string_view(">")
                                     : name == "quot" ? std::string_view("\"")
                                                      : htmlNamedReference(name);
    if (decoded.empty())
        return 0;
    out += decoded;
    return end + 1 - at;
}

} // namespace

void appendUtf8(char32_t codePoint, std::string& out) {
    if (codePoint < 0x80) {
        out += char(codePoint);
    } else if (codePoint < 0x800) {
        out += char(0xC0 | (codePoint >> 6));
        out += char(0x80 | (codePoint & 0x3F));
    } else if (codePoint < 0x10000) {
        out += char(0xE0 | (codePoint >> 12));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    } else {
        out += char(0xF0 | (codePoint >> 18));
        out += char(0x80 | ((codePoint >> 12) & 0x3F));
        out += char(0x80 | ((codePoint >> 6) & 0x3F));
        out += char(0x80 | (codePoint & 0x3F));
    }
}

size_t appendReferenceAt(std::string_view text, size_t at, std::string& out) {
    const bool numeric = at + 1 < text.size() && text[at + 1] == '#';
    return numeric ? numericReference(text, at, out) : namedReference(text, at, out);
}

void appendDecodedReferences(std::string_view text, std::string& out) {
    size_t at = 0;
    while (at < text.size()) {
        const void* found = std::memchr(text.data() + at, '&', text.size() - at);
        const size_t ampersand = found ? size_t(static_cast<const char*>(found) - text.data()) : text.size();
        out.append(text.data() + at, ampersand - at);
        if (ampersand == text.size())
            return;
        const bool numeric = ampersand + 1 < text.size() && text[ampersand + 1] == '#';
        const size_t length = numeric ? numericReference(text, ampersand, out) : namedReference(text, ampersand, out);
        if (length == 0)
            out += '&';
        at = ampersand + std::max<size_t>(length, 1);
    }
}
