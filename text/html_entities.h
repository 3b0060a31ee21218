#pragma once

#include <string_view>

// The longest name of a named character reference ("CounterClockwiseContourIntegral").
constexpr std::size_t longestHtmlReferenceName = 31;

// The UTF-8 text of the HTML5 named character reference `name` (written without "&" and ";", so
// "hellip" gives "…"); empty when HTML5 names no such reference. Names are case-sensitive.
std::string_view htmlNamedReference(std::string_view name);
