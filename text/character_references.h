#pragma once

#include <string>
#include <string_view>

// Appends `text` (UTF-8 character data) to `out` with its character references decoded as a
// browser decodes them: decimal and hexadecimal ones ("&#8230;", "&#x2026;"), and the named ones
// of HTML5, which include XML's five ("&amp;", "&hellip;", "&nbsp;"), each with its ";". A reference
// is decoded once: "&amp;lt;" gives "&lt;". A reference to NUL gives nothing and an invalid code
// point U+FFFD; an unknown or unterminated reference stays as written.
void appendDecodedReferences(std::string_view text, std::string& out);

// The reference that starts with the "&" at text[at], as appendDecodedReferences reads it: appends
// what it stands for to `out` and returns its length; 0 (and nothing appended) when none starts there.
std::size_t appendReferenceAt(std::string_view text, std::size_t at, std::string& out);

// Appends the UTF-8 encoding of `codePoint` (at most U+10FFFF, no surrogate) to `out`.
void appendUtf8(char32_t codePoint, std::string& out);
