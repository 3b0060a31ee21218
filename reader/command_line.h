#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <cstdio>
#include <optional>

// What the arguments a user started the program with ask for.
struct CommandLine {
    enum class Kind { Start, Help, Version, Refused };
    Kind kind = Kind::Start;
    // Why the arguments were refused, naming the first that is neither ours nor a complete Qt option.
    QString refusal;
};

// Reads the arguments after the program's name, before any display is opened. "--help" or "-h" and
// "--version" or "-v" win wherever they stand; Qt's own options (-platform NAME, -style=NAME,
// --display NAME, -reverse, ...) are left for Qt; anything else is refused.
CommandLine readCommandLine(const QStringList& arguments);

// The short usage paragraph "--help" prints.
QString usageText(const QString& programName);
// The name and version "--version" prints.
QString versionText();

// Writes text to stream and flushes it. Returns why not all of it arrived ("cannot write: No space left
// on device"), or nothing when it did: an answer lost on a closed or full output must not pass for one given.
std::optional<QString> writeFailure(std::FILE* stream, const QByteArray& text);
