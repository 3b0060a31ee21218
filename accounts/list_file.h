#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

// The accounts list file: one entry per line, each followed by CR LF, in the locale's 8-bit encoding,
// with no header, quoting or escaping.

// The list file's path inside the program's folder.
QString listFilePath(const QString& programFolder);

// The entries that the file bytes hold: each line without its end, exactly as written (blanks kept);
// empty lines are skipped, and byte-order marks at a line's start. CR LF and a lone LF end a line; a last
// line without an end is still an entry.
QStringList parseListFile(const QByteArray& bytes);
// The file bytes for entries: each entry followed by CR LF; no entries give no bytes.
QByteArray formatListFile(const QStringList& entries);

// What a read or a save of the list file gave. On failure, `error` names the file and the reason.
struct ListFileResult {
    QStringList entries;
    QString error;
    explicit operator bool() const { return error.isEmpty(); }
};

// Reads the list file at path. A missing file is an empty list, not a failure.
ListFileResult readListFile(const QString& path);
// Replaces the file at path with entries through a temporary file in the same folder, renamed over the
// old one only once every byte is written and flushed: on failure the old file keeps its contents.
ListFileResult saveListFile(const QString& path, const QStringList& entries);
