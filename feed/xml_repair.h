#pragma once

#include <QByteArray>
#include <QByteArrayView>

#include <cstddef>

// Deeper than any feed nests: the repair drops elements opened below this many, so that a flood of
// unclosed tags cannot grow a tree many times its text.
constexpr std::size_t deepestRepairedNesting = 1000;

// Well-formed XML made of ill-formed UTF-8 XML, the way a lenient feed reader reads it, in one pass
// in time and memory linear in the input: an end tag closes the elements left open inside its
// element and one without an open element is dropped; an "&"
// that starts no reference the list decodes (as ReferencePolicy::Xml reads them) becomes "&amp;"
// and a "<" that starts no markup "&lt;"; attributes are quoted, a duplicate or nameless one
// dropped; document type declarations, an unterminated tag, elements nested deeper than
// deepestRepairedNesting (their text stays) and anything after the root element are dropped, and
// so are raw control characters. A text whose root element never ends
// was cut short and gives nothing, unless it ends as deep as that bound: such a flood of unclosed
// tags is closed. No entity is expanded and nothing is fetched.
QByteArray repairedXml(QByteArrayView utf8);
