#include "feed/json_mending.h"

#include <cstring>

namespace {

// Numbers longer than this may overflow the parser's double; no JSON Feed needs a number at all.
constexpr std::size_t longestNumberKept = 20;

bool isDigit(char c) {
    return c >= '0' && c <= '9';
}

int hexDigit(char c) {
    if (isDigit(c))
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
}

// The value of four hexadecimal digits at `at`; -1 when they are not all there.
long hex4(const char* text, std::size_t size, std::size_t at) {
    if (size - at < 4)
        return -1;
    long value = 0;
    for (std::size_t i = at; i < at + 4; ++i) {
        const int digit = hexDigit(text[i]);
        if (digit < 0)
            return -1;
        value = value * 16 + digit;
    }
    return value;
}

bool isHighSurrogate(long unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLowSurrogate(long unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// The code unit of a "\u" escape at `at` (its backslash); -1 when there is none.
long escapedUnitAt(const char* text, std::size_t size, std::size_t at) {
    if (at >= size || size - at < 2 || text[at] != '\\' || text[at + 1] != 'u')
        return -1;
    return hex4(text, size, at + 2);
}

// Mends the escapes of the string whose text starts at `at` (past its opening quote); returns
// where the string ends (past its closing quote), or the end of the text.
std::size_t mendString(char* text, std::size_t size, std::size_t at) {
    while (at < size) {
        const char c = text[at];
        if (c == '"')
            return at + 1;
        if (c != '\\') {
            ++at;
            continue;
        }
        const long unit = escapedUnitAt(text, size, at);
        if (unit < 0) {
            at += 2;
            continue;
        }
        if (isHighSurrogate(unit) && isLowSurrogate(escapedUnitAt(text, size, at + 6))) {
            at += 12;
            continue;
        }
        if (isHighSurrogate(unit) || isLowSurrogate(unit))
            std::memcpy(text + at + 2, "fffd", 4);
        at += 6;
    }
    return size;
}

// The length of the JSON number at `at` (a "-" or a digit), 0 when the characters there are none.
std::size_t numberLength(const char* text, std::size_t size, std::size_t at) {
    std::size_t i = at;
    if (i < size && text[i] == '-')
        ++i;
    if (i < size && text[i] == '0') {
        ++i;
    } else {
        const std::size_t digits = i;
        while (i < size && isDigit(text[i]))
            ++i;
        if (i == digits)
            return 0;
    }
    if (i < size && text[i] == '.') {
        const std::size_t digits = ++i;
        while (i < size && isDigit(text[i]))
            ++i;
        if (i == digits)
            return 0;
    }
    if (i < size && (text[i] == 'e' || text[i] == 'E')) {
        ++i;
        if (i < size && (text[i] == '+' || text[i] == '-'))
            ++i;
        const std::size_t digits = i;
        while (i < size && isDigit(text[i]))
            ++i;
        if (i == digits)
            return 0;
    }
    return i - at;
}

// Mends the number at `at`; returns where reading goes on.
std::size_t mendNumber(char* text, std::size_t size, std::size_t at) {
    const std::size_t length = numberLength(text, size, at);
    if (length == 0)
        return at + 1;
    const bool hasExponent = std::memchr(text + at, 'e', length) || std::memchr(text + at, 'E', length);
    if (hasExponent || length > longestNumberKept) {
        text[at] = '0';
        std::memset(text + at + 1, ' ', length - 1);
    }
    return at + length;
}

} // namespace

void mendJsonText(char* text, std::size_t size) {
    std::size_t at = 0;
    while (at < size) {
        const char c = text[at];
        if (c == '"')
            at = mendString(text, size, at + 1);
        else if (c == '-' || isDigit(c))
            at = mendNumber(text, size, at);
        else
            ++at;
    }
}
