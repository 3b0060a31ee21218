#include "accounts/list_file.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString readFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Could not read the accounts list \"%1\": %2.").arg(nativePath(path), reason);
}

QString saveFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Could not save the accounts list to \"%1\": %2.").arg(nativePath(path), reason);
}

QString entryText(const QByteArray& line) {
    // Decoding drops one byte-order mark, so a line may only turn out empty once it is text. Any
    // further marks go too: an entry kept starting with one would lose it on the next read, and
    // an entry of marks alone would show as an empty one and vanish after a save.
    QString text = QString::fromLocal8Bit(line);
    qsizetype marks = 0;
    while (marks < text.size() && text.at(marks) == QChar::ByteOrderMark)
        ++marks;
    text.remove(0, marks);
    return text;
}

// Writes all of bytes, or returns false with the device's error. A short write is retried, so that a
// write the system cut short (file-size limit, full disk) ends in the error that explains it.
bool writeAll(QSaveFile& file, const QByteArray& bytes) {
    qsizetype done = 0;
    while (done < bytes.size()) {
        const qint64 written = file.write(bytes.constData() + done, bytes.size() - done);
        if (written <= 0)
            return false;
        done += written;
    }
    return true;
}

} // namespace

QString listFilePath(const QString& programFolder) {
    return QDir(programFolder).filePath(QStringLiteral("listxml.txt"));
}

QList<ListFileEntry> parseListFile(const QByteArray& bytes) {
    QList<ListFileEntry> entries;
    for (QByteArray line : bytes.split('\n')) {
        if (line.endsWith('\r'))
            line.chop(1);
        QString text = entryText(line);
        if (!text.isEmpty())
            entries.append({std::move(text), std::move(line)});
    }
    return entries;
}

QByteArray formatListFile(const QList<ListFileEntry>& entries) {
    QByteArray bytes;
    for (const ListFileEntry& entry : entries) {
        const bool untouched = !entry.bytes.isEmpty() && entryText(entry.bytes) == entry.text;
        bytes += (untouched ? entry.bytes : entry.text.toLocal8Bit()) + "\r\n";
    }
    return bytes;
}

ListFileResult readListFile(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (!QFileInfo::exists(path))
            return {};
        return {{}, readFailure(path, file.errorString())};
    }
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return {{}, readFailure(path, file.errorString())};
    return {parseListFile(bytes), {}};
}

ListFileResult saveListFile(const QString& path, const QList<ListFileEntry>& entries) {
    QSaveFile file(path);
    // Unbuffered, so that every write is checked here: a failure in a flush at commit time can go unreported.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
        return {{}, saveFailure(path, file.errorString())};
    if (!writeAll(file, formatListFile(entries))) {
        const QString reason = file.errorString();
        file.cancelWriting();
        return {{}, saveFailure(path, reason)};
    }
    if (!file.commit())
        return {{}, saveFailure(path, file.errorString())};
    return {};
}
