/*
 * Parses arbitrary bytes as a list file and checks two round trips: entries left alone must be
 * written and reparsed unchanged, and entries rebuilt from their text must read back with the same
 * texts.
 */
#include "fuzz/properties.h"

#include "accounts/list_file.h"
#include "fuzz/require.h"

namespace properties {

void checkListFile(QByteArrayView bytes) {
    const QList<ListFileEntry> entries = parseListFile(bytes.toByteArray());
    QList<ListFileEntry> typedAnew;
    QByteArray linesAsRead;
    for (const ListFileEntry& entry : entries) {
        require(!entry.text.isEmpty(), "empty lines are no entries");
        require(!entry.text.contains(u'\n') && !entry.bytes.contains('\n'), "an entry is one line");
        typedAnew.append(ListFileEntry(entry.text));
        // Each entry is expected to end in CRLF, the last one too: entries with the bytes "a" and
        // "b" must be written as "a\r\nb\r\n", whatever line ends the input had.
        linesAsRead += entry.bytes + "\r\n";
    }
    const QByteArray written = formatListFile(entries);
    require(entries.isEmpty() == written.isEmpty(), "no entries write no bytes, and entries some");
    require(written == linesAsRead, "entries left alone are written back byte for byte");
    require(parseListFile(written) == entries, "what is written reads back as the same entries");

    QStringList texts;
    for (const ListFileEntry& entry : parseListFile(formatListFile(typedAnew)))
        texts << entry.text;
    QStringList typedTexts;
    for (const ListFileEntry& entry : typedAnew)
        typedTexts << entry.text;
    require(texts == typedTexts, "entries typed anew read back as the same texts");
}

} // namespace properties
