#pragma once

#include <cstddef>
#include <span>
#include <string_view>

// The longest name of a named character reference ("CounterClockwiseContourIntegral").
constexpr std::size_t longestHtmlReferenceName = 31;
// The longest name HTML also reads without its ";" ("frac12", "middot").
constexpr std::size_t longestHtmlNameWithoutSemicolon = 6;

// One named character reference: its name (without "&" and ";") and the UTF-8 of what it stands for.
struct HtmlNamedReference {
    std::string_view name;
    std::string_view utf8;
};

// Every named character reference of HTML, in byte order of their names.
std::span<const HtmlNamedReference> htmlNamedReferences();
// The names HTML also reads without their ";" ("amp", "copy"), in byte order.
std::span<const std::string_view> htmlNamesWithoutSemicolon();

// The UTF-8 text of the HTML named character reference `name` (written without "&" and ";", so
// "hellip" gives "…"); empty when HTML names no such reference. Names are case-sensitive.
std::string_view htmlNamedReference(std::string_view name);
// Whether HTML also reads the reference `name` without its ";" ("&amp" as "&"; "&hellip" stays).
bool isHtmlNameWithoutSemicolon(std::string_view name);
