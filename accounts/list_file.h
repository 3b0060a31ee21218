#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

// The accounts list file: one entry per line, each followed by CR LF, in the locale's 8-bit encoding,
// with no header, quoting or escaping.

// The most the list file may hold: a larger file is reported as too large and never saved over.
constexpr qint64 maxListFileBytes = 1024 * 1024;
constexpr qsizetype maxListFileEntries = 10'000;

// The list file's path inside the program's folder.
QString listFilePath(const QString& programFolder);

// One entry of the list: its text as shown, and the bytes of its line as the file held them.
struct ListFileEntry {
    // From a text alone: an entry that the file did not hold, such as one the user added.
    ListFileEntry(QString text = {}, QByteArray bytes = {})
        : text(std::move(text))
        , bytes(std::move(bytes)) {}

    QString text;
    // The line without its end; empty for an entry that the file did not hold. While text is still
    // what these bytes decode to, the entry is written back as these bytes, whatever they are.
    QByteArray bytes;
    friend bool operator==(const ListFileEntry&, const ListFileEntry&) = default;
};

// The entries that the file bytes hold: each line without its end, its text decoded from the locale's
// encoding (U+FFFD for a byte that does not decode) with the blanks kept and byte-order marks at its
// start dropped; lines whose text is empty are skipped. CR LF and a lone LF end a line; a last line
// without an end is still an entry.
QList<ListFileEntry> parseListFile(const QByteArray& bytes);
// The file bytes for entries, each followed by CR LF: an entry's own bytes when its text is what they
// decode to, otherwise its text in the locale's encoding. No entries give no bytes.
QByteArray formatListFile(const QList<ListFileEntry>& entries);

// What a read or a save of the list file gave. On failure, `error` names the file and the reason.
struct ListFileResult {
    QList<ListFileEntry> entries;
    QString error;
    explicit operator bool() const { return error.isEmpty(); }
};

// Reads the list file at path. A missing file (or folder) is an empty list, not a failure. Only a
// regular file is read (through symbolic links to one that belongs to the user), without ever waiting
// on it; anything else, and a file over maxListFileBytes or maxListFileEntries, is a failure.
ListFileResult readListFile(const QString& path);
// Replaces the file at path with entries through a temporary file in the same folder, renamed over the
// old one only once every byte is written and flushed: on failure the old file keeps its contents.
// The folders on the way are made first; one that is a file, or that cannot be made, is a failure
// naming it and the cause. An empty path (no home folder to keep the list in) is a failure too.
// Through a symbolic link, the file the link names is replaced, and only when it is a regular file
// that belongs to the user and lies in the home folder or in the link's own folder (or below);
// anything at path other than a regular file or such a link is a failure.
ListFileResult saveListFile(const QString& path, const QList<ListFileEntry>& entries);
