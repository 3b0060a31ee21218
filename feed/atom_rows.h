#pragma once

#include "feed/feed_row.h"

#include <QString>

class XmlDocument;

// The Atom dialect of a document: 1.0 (http://www.w3.org/2005/Atom) or 0.3 (http://purl.org/atom/ns#).
enum class AtomVersion { None, Atom1, Atom03 };

// Which Atom a document is: its root is `feed` in one of the two namespaces, with or without a prefix.
AtomVersion atomVersionOf(const XmlDocument& document);

// One row per `entry` of an Atom feed, in feed order. The title is shown as text (escaped HTML,
// type="html" or 0.3's mode="escaped", unescaped to plain text; XHTML and text as their text content;
// 0.3's mode="base64" decoded, then read as HTML when its type names markup);
// the link is the href of the first link with rel="alternate" (also written as its full address,
// http://www.iana.org/assignments/relation/alternate) or no rel, resolved against the xml:base in
// force and then `feedAddress`; the date is the entry's `published`, else its `updated` (0.3:
// `issued`, else `modified`, else `created`), as written. A missing part leaves its cell empty.
void appendAtomRows(const XmlDocument& document, AtomVersion version, const QString& feedAddress, FeedRows& rows);
