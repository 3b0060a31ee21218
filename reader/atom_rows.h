#pragma once

#include "reader/item_list_model.h"

#include <QString>
#include <QVector>

class XmlDocument;

// Whether the document is an Atom feed: its root is `feed` in the Atom namespace, with or without a prefix.
bool isAtomFeed(const XmlDocument& document);

// One row per `entry` of an Atom feed, in feed order, serials counted from 1. The title is shown as
// text (type="html" unescaped to plain text, type="xhtml" as its text content); the link is the
// href of the first link with rel="alternate" or no rel, resolved against the xml:base in force and
// then `feedAddress`; the date is the entry's `published`, else its `updated`, as written.
// A missing part leaves its cell empty; a feed without entries gives no rows.
QVector<FeedRow> atomEntryRows(const XmlDocument& document, const QString& feedAddress);
