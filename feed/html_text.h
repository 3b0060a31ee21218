#pragma once

#include <QString>

// The text a browser shows for an HTML fragment such as an escaped title: tags and comments
// dropped (a line-breaking tag as a space), character references decoded as ReferencePolicy::Html
// reads them. A "<" that opens no tag, an unterminated tag and an unknown reference stay as
// written. Runs in time linear in its input.
QString htmlToText(const QString& html);
