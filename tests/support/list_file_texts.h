#pragma once

#include "accounts/list_file.h"

#include <QStringList>

// The texts of entries, as the dialog shows them.
inline QStringList textsOf(const QList<ListFileEntry>& entries) {
    QStringList texts;
    for (const ListFileEntry& entry : entries)
        texts << entry.text;
    return texts;
}

// Entries the user typed or added: texts without bytes from the file.
inline QList<ListFileEntry> typedEntries(const QStringList& texts) {
    QList<ListFileEntry> entries;
    for (const QString& text : texts)
        entries.append(ListFileEntry(text));
    return entries;
}
