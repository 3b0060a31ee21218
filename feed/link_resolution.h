#pragma once

#include <QString>

#include <pugixml.hpp>

#include <string_view>

// Whether the reference starts with a scheme and its ":" (RFC 3986: a letter, then letters, digits,
// "+", "-", "."), so that it is absolute and resolves to itself.
bool startsWithScheme(std::string_view reference);

// `reference` resolved against `base` as a browser would (RFC 3986), surrounding white space
// removed: an absolute reference comes back as written; a relative one resolved against a base
// that has a scheme, fully encoded; a relative one when the base has no scheme, as written.
QString resolveReference(const QString& base, const QString& reference);

// The base that relative references on `element` and below resolve against: `outerBase`, the
// base in force around the element, with the element's own xml:base applied when it has one.
QString xmlBaseOf(pugi::xml_node element, const QString& outerBase);
