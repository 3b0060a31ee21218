#pragma once

#include <QString>
#include <QStringView>

#include <cstddef>
#include <string>
#include <string_view>

// How character references are read. Both decode decimal and hexadecimal ones ("&#8230;",
// "&#x2026;") and HTML's named ones, which include XML's five ("&amp;", "&hellip;", "&nbsp;"); a
// reference is decoded once ("&amp;lt;" gives "&lt;"), and an unknown or unterminated one stays as
// written.
enum class ReferencePolicy {
    // Feed text: every reference ends with its ";". A reference to NUL stands for nothing, a
    // surrogate or a number past U+10FFFF for U+FFFD; any other number for its own character.
    Xml,
    // HTML text, as a browser reads it: the ";" may be left out after a number and after the names
    // HTML also reads without one ("&amp", "&copy2025" as "©2025", the longest such name taken). A
    // reference to NUL, a surrogate or a number past U+10FFFF stands for U+FFFD, and one to a C1
    // control for the windows-1252 character of that byte ("&#150;" as "–").
    Html,
};

// The length of the reference that starts with the "&" at text[at], as `policy` reads it; 0 when
// none starts there.
std::size_t referenceLengthAt(std::string_view text, std::size_t at, ReferencePolicy policy);

// The reference that starts with the "&" at text[at] (UTF-8), as `policy` reads it: appends what it
// stands for to `out` and returns its length; 0 (and nothing appended) when none starts there.
std::size_t appendReferenceAt(std::string_view text, std::size_t at, ReferencePolicy policy, std::string& out);
// appendReferenceAt for UTF-16 text.
qsizetype appendReferenceAt(QStringView text, qsizetype at, ReferencePolicy policy, QString& out);

// Appends `text` (UTF-8) to `out` with its character references decoded as `policy` reads them.
void appendDecodedReferences(std::string_view text, ReferencePolicy policy, std::string& out);

// Appends the UTF-8 encoding of `codePoint` (at most U+10FFFF, no surrogate) to `out`.
void appendUtf8(char32_t codePoint, std::string& out);
