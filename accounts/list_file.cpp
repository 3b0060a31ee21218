#include "accounts/list_file.h"

#include "accounts/user_folders.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString nativePath(const QString& path) {
    return QDir::toNativeSeparators(path);
}

QString readFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Could not read the accounts list \"%1\": %2. The file is left as it is.")
        .arg(nativePath(path), reason);
}

QString saveFailure(const QString& path, const QString& reason) {
    return QStringLiteral("Could not save the accounts list to \"%1\": %2.").arg(nativePath(path), reason);
}

QString systemReason(int error) {
    return QString::fromLocal8Bit(std::strerror(error));
}

// What a path is when it is not a regular file, in the words of a reason.
QString notARegularFile(mode_t mode) {
    const char* kind = S_ISDIR(mode)    ? "a directory"
                       : S_ISFIFO(mode) ? "a named pipe"
                       : S_ISCHR(mode)  ? "a character device"
                       : S_ISBLK(mode)  ? "a block device"
                       : S_ISSOCK(mode) ? "a socket"
                                        : "a special file";
    return QStringLiteral("it is %1, not a regular file").arg(QLatin1String(kind));
}

// Whether path lies in folder or below it; both canonical.
bool isInside(const QString& path, const QString& folder) {
    return !folder.isEmpty() && path.startsWith(folder.endsWith(u'/') ? folder : folder + u'/');
}

// Whether a link's target lies where the user keeps files: the home folder, or the folder of the
// list itself (the program's folder or the user's data folder), or below either.
bool isInUsersFolders(const QString& linkPath) {
    const QString target = QFileInfo(linkPath).canonicalFilePath();
    return isInside(target, QFileInfo(homeFolder()).canonicalFilePath()) ||
           isInside(target, QFileInfo(QFileInfo(linkPath).absolutePath()).canonicalFilePath());
}

// Why a symbolic link at path must not be saved through, or nothing when its target is a regular
// file of the user's own in the user's folders: a link to someone else's file, or to a system file
// that root owns, would let a save rewrite that file.
std::optional<QString> linkRefusal(const QString& path) {
    const QString target = QFileInfo(path).symLinkTarget();
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return QStringLiteral("it is a symbolic link to \"%1\", which does not exist").arg(nativePath(target));
    if (!S_ISREG(status.st_mode))
        return QStringLiteral("it is a symbolic link to \"%1\", which is not a regular file").arg(nativePath(target));
    if (status.st_uid != ::geteuid())
        return QStringLiteral("it is a symbolic link to \"%1\", a file of another user").arg(nativePath(target));
    if (!isInUsersFolders(path))
        return QStringLiteral("it is a symbolic link to \"%1\", outside the home folder and the list's own folder")
            .arg(nativePath(target));
    return std::nullopt;
}

bool isSymbolicLink(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 && S_ISLNK(status.st_mode);
}

// A file descriptor, closed with the object.
class OpenFile {
public:
    explicit OpenFile(int descriptor)
        : descriptor_(descriptor) {}
    ~OpenFile() {
        if (descriptor_ >= 0)
            ::close(descriptor_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int get() const { return descriptor_; }

private:
    int descriptor_;
};

// Reads at most limit bytes, and one more when there are more: the caller tells a file that is too
// large by its size. Returns nothing, with errno set, when a read fails.
std::optional<QByteArray> readAtMost(int descriptor, qint64 limit) {
    QByteArray bytes;
    char buffer[65536];
    while (bytes.size() <= limit) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return std::nullopt;
        if (got == 0)
            break;
        bytes.append(buffer, qsizetype(std::min<qint64>(got, limit + 1 - bytes.size())));
    }
    return bytes;
}

QString tooLarge() {
    return QStringLiteral("it is too large (more than %1 MiB or %2 entries)")
        .arg(maxListFileBytes / (1024 * 1024))
        .arg(QLocale(QLocale::English).toString(qlonglong(maxListFileEntries)));
}

// The bytes of the regular file at path, or the reason for a failure; a missing file gives none.
struct FileBytes {
    QByteArray bytes;
    QString failure;
};

FileBytes readRegularFile(const QString& path) {
    const QByteArray name = QFile::encodeName(path);
    struct stat status {};
    // Looked at before opening, so that no device or pipe is ever opened; checked again once open,
    // in case the path was swapped in between.
    if (::stat(name.constData(), &status) != 0) {
        if (errno == ENOENT && isSymbolicLink(path))
            return {{}, *linkRefusal(path)};
        // A folder on the way that is a file (ENOTDIR) holds no list either; the save says why it
        // cannot make the folder.
        return {{}, errno == ENOENT || errno == ENOTDIR ? QString() : systemReason(errno)};
    }
    if (!S_ISREG(status.st_mode))
        return {{}, notARegularFile(status.st_mode)};
    if (status.st_size > maxListFileBytes)
        return {{}, tooLarge()};
    // Without blocking: opening a pipe swapped in for the file would otherwise wait for a writer for ever.
    const OpenFile file(::open(name.constData(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.get() < 0)
        return {{}, systemReason(errno)};
    if (::fstat(file.get(), &status) != 0)
        return {{}, systemReason(errno)};
    if (!S_ISREG(status.st_mode))
        return {{}, notARegularFile(status.st_mode)};
    const std::optional<QByteArray> bytes = readAtMost(file.get(), maxListFileBytes);
    if (!bytes)
        return {{}, systemReason(errno)};
    if (bytes->size() > maxListFileBytes)
        return {{}, tooLarge()};
    return {*bytes, {}};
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

// The file a save replaces: path itself, or the file a symbolic link there names; the reason when
// the save must not go ahead.
struct SaveTarget {
    QString path;
    QString refusal;
};

// Makes the folder that is to hold path and those above it that are missing. Returns why it cannot:
// the first of them that is not a folder, or that cannot be made, named with the cause.
std::optional<QString> folderRefusal(const QString& path) {
    QString existing = QFileInfo(path).absolutePath();
    QStringList missing;
    struct stat status {};
    while (::stat(QFile::encodeName(existing).constData(), &status) != 0) {
        const int error = errno;
        const QString above = QFileInfo(existing).absolutePath();
        // A file on the way (ENOTDIR) shows as the first existing path that is no folder.
        if ((error != ENOENT && error != ENOTDIR) || above == existing)
            return QStringLiteral("the folder \"%1\" cannot be reached: %2")
                .arg(nativePath(existing), systemReason(error));
        missing.prepend(existing);
        existing = above;
    }
    if (!S_ISDIR(status.st_mode))
        return QStringLiteral("\"%1\" is not a folder").arg(nativePath(existing));
    const QString home = homeFolder();
    for (const QString& folder : missing) {
        if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0 || errno == EEXIST)
            continue;
        const int error = errno;
        const char* kind = folder == home ? "the home folder" : "the folder";
        return QStringLiteral("%1 \"%2\" does not exist and cannot be made: %3")
            .arg(QLatin1String(kind), nativePath(folder), systemReason(error));
    }
    return std::nullopt;
}

SaveTarget saveTarget(const QString& path) {
    struct stat status {};
    if (::lstat(QFile::encodeName(path).constData(), &status) != 0)
        return {path, errno == ENOENT ? QString() : systemReason(errno)};
    if (S_ISREG(status.st_mode))
        return {path, {}};
    if (!S_ISLNK(status.st_mode))
        return {path, notARegularFile(status.st_mode)};
    if (const std::optional<QString> refusal = linkRefusal(path))
        return {path, *refusal};
    // The target itself, so that the temporary file lies beside it and the rename replaces it, not the link.
    return {QFileInfo(path).canonicalFilePath(), {}};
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
    const FileBytes file = readRegularFile(path);
    if (!file.failure.isEmpty())
        return {{}, readFailure(path, file.failure)};
    QList<ListFileEntry> entries = parseListFile(file.bytes);
    if (entries.size() > maxListFileEntries)
        return {{}, readFailure(path, tooLarge())};
    // Read, but never to be saved through: the user sees the entries and is told why.
    if (isSymbolicLink(path))
        if (const std::optional<QString> refusal = linkRefusal(path))
            return {std::move(entries),
                    QStringLiteral("The accounts list \"%1\" will not be saved: %2.").arg(nativePath(path), *refusal)};
    return {std::move(entries), {}};
}

ListFileResult saveListFile(const QString& path, const QList<ListFileEntry>& entries) {
    if (path.isEmpty())
        return {{}, QStringLiteral("Could not save the accounts list: there is no home folder to keep it in.")};
    if (const std::optional<QString> refusal = folderRefusal(path))
        return {{}, saveFailure(path, *refusal)};
    const SaveTarget target = saveTarget(path);
    if (!target.refusal.isEmpty())
        return {{}, saveFailure(path, target.refusal)};
    QSaveFile file(target.path);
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
