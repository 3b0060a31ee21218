#include "text/character_references.h"

#include "text/html_entities.h"

#include <algorithm>
#include <cstring>
#include <type_traits>

namespace {

constexpr char32_t lastCodePoint = 0x10FFFF;
constexpr char32_t replacementCharacter = 0xFFFD;

// A code unit of UTF-8 or UTF-16 text as a number: a reference is written in ASCII alone.
template <typename Unit> char32_t unit(Unit c) {
    return char32_t(std::make_unsigned_t<Unit>(c));
}

bool isAsciiDigit(char32_t c) {
    return c >= '0' && c <= '9';
}

bool isAsciiAlphanumeric(char32_t c) {
    return isAsciiDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
}

int digitValue(char32_t c, bool hex) {
    if (isAsciiDigit(c))
        return int(c - '0');
    if (hex && c >= 'a' && c <= 'f')
        return int(c - 'a' + 10);
    if (hex && c >= 'A' && c <= 'F')
        return int(c - 'A' + 10);
    return -1;
}

// What a browser shows for a reference to a C1 control, 0x80 to 0x9F: the windows-1252 character
// of that byte, or the control itself where windows-1252 has none.
constexpr char16_t windows1252Controls[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};

// What a numeric reference to `value` (held at just past the last code point when larger) stands
// for, handed to sink.character(); a reference to NUL read as XML stands for nothing.
template <typename Sink> void characterOfNumber(char32_t value, ReferencePolicy policy, Sink& sink) {
    if (value == 0) {
        if (policy == ReferencePolicy::Html)
            sink.character(replacementCharacter);
    } else if (value > lastCodePoint || (value >= 0xD800 && value <= 0xDFFF)) {
        sink.character(replacementCharacter);
    } else if (policy == ReferencePolicy::Html && value >= 0x80 && value <= 0x9F) {
        sink.character(windows1252Controls[value - 0x80]);
    } else {
        sink.character(value);
    }
}

// A numeric reference at text[at] ("&#38;", "&#x26;"): hands what it stands for to `sink` and
// returns its length; 0 when there is none.
template <typename Unit, typename Sink>
std::size_t numericReference(std::basic_string_view<Unit> text, std::size_t at, ReferencePolicy policy, Sink& sink) {
    std::size_t end = at + 2;
    const bool hex = end < text.size() && (text[end] == 'x' || text[end] == 'X');
    if (hex)
        ++end;
    const std::size_t digits = end;
    char32_t value = 0;
    for (; end < text.size(); ++end) {
        const int digit = digitValue(unit(text[end]), hex);
        if (digit < 0)
            break;
        // Held just past the last code point once larger, so a long run of digits cannot overflow.
        value = std::min<char32_t>(value * (hex ? 16 : 10) + char32_t(digit), lastCodePoint + 1);
    }
    if (end == digits)
        return 0;
    const bool terminated = end < text.size() && text[end] == ';';
    if (!terminated && policy == ReferencePolicy::Xml)
        return 0;
    characterOfNumber(value, policy, sink);
    return end + (terminated ? 1 : 0) - at;
}

// The text of a name with its ";", XML's own five first: they are nearly all references a feed holds.
std::string_view namedText(std::string_view name) {
    if (name == "amp")
        return "&";
    if (name == "lt")
        return "<";
    if (name == "gt")
        return ">";
    if (name == "quot")
        return "\"";
    return htmlNamedReference(name);
}

// A named reference at text[at] ("&hellip;"; as HTML, "&copy" too): hands its UTF-8 to
// sink.named() and returns its length; 0 when there is none.
template <typename Unit, typename Sink>
std::size_t namedReference(std::basic_string_view<Unit> text, std::size_t at, ReferencePolicy policy, Sink& sink) {
    std::size_t end = at + 1;
    while (end < text.size() && end - at <= longestHtmlReferenceName && isAsciiAlphanumeric(unit(text[end])))
        ++end;
    if (end == at + 1)
        return 0;
    // The name in ASCII: UTF-8 text holds it as it stands, UTF-16 text is copied.
    char copied[longestHtmlReferenceName];
    std::string_view name;
    if constexpr (std::is_same_v<Unit, char>) {
        name = text.substr(at + 1, end - at - 1);
    } else {
        std::transform(text.begin() + std::ptrdiff_t(at + 1), text.begin() + std::ptrdiff_t(end), copied,
                       [](Unit c) { return char(c); });
        name = std::string_view(copied, end - at - 1);
    }
    if (end < text.size() && text[end] == ';') {
        if (const std::string_view decoded = namedText(name); !decoded.empty()) {
            sink.named(decoded);
            return end + 1 - at;
        }
    }
    if (policy == ReferencePolicy::Xml)
        return 0;
    // Without its ";", the longest name the text starts with that HTML reads so ("&notit;" as "¬it;").
    for (std::size_t length = std::min(name.size(), longestHtmlNameWithoutSemicolon); length > 0; --length) {
        const std::string_view prefix = name.substr(0, length);
        if (isHtmlNameWithoutSemicolon(prefix)) {
            sink.named(htmlNamedReference(prefix));
            return 1 + length;
        }
    }
    return 0;
}

// The reference that starts with the "&" at text[at]: hands what it stands for to `sink` and
// returns its length; 0 when the text there is no reference.
template <typename Unit, typename Sink>
std::size_t readReference(std::basic_string_view<Unit> text, std::size_t at, ReferencePolicy policy, Sink&& sink) {
    const bool numeric = at + 1 < text.size() && text[at + 1] == '#';
    return numeric ? numericReference(text, at, policy, sink) : namedReference(text, at, policy, sink);
}

// Where what a reference stands for goes: nowhere, or appended to UTF-8 or UTF-16 text.
struct NoSink {
    void named(std::string_view) {}
    void character(char32_t) {}
};

struct Utf8Sink {
    std::string& out;
    void named(std::string_view utf8) { out += utf8; }
    void character(char32_t codePoint) { appendUtf8(codePoint, out); }
};

struct Utf16Sink {
    QString& out;
    void named(std::string_view utf8) { out += QString::fromUtf8(utf8.data(), qsizetype(utf8.size())); }
    void character(char32_t codePoint) { out += QString::fromUcs4(&codePoint, 1); }
};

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

std::size_t referenceLengthAt(std::string_view text, std::size_t at, ReferencePolicy policy) {
    return readReference(text, at, policy, NoSink());
}

std::size_t appendReferenceAt(std::string_view text, std::size_t at, ReferencePolicy policy, std::string& out) {
    return readReference(text, at, policy, Utf8Sink{out});
}

qsizetype appendReferenceAt(QStringView text, qsizetype at, ReferencePolicy policy, QString& out) {
    return qsizetype(readReference(std::u16string_view(text.utf16(), std::size_t(text.size())), std::size_t(at), policy,
                                   Utf16Sink{out}));
}

void appendDecodedReferences(std::string_view text, ReferencePolicy policy, std::string& out) {
    std::size_t at = 0;
    while (at < text.size()) {
        const void* found = std::memchr(text.data() + at, '&', text.size() - at);
        const std::size_t ampersand = found ? std::size_t(static_cast<const char*>(found) - text.data()) : text.size();
        out.append(text.data() + at, ampersand - at);
        if (ampersand == text.size())
            return;
        const std::size_t length = appendReferenceAt(text, ampersand, policy, out);
        if (length == 0)
            out += '&';
        at = ampersand + std::max<std::size_t>(length, 1);
    }
}
