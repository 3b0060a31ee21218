#include "accounts/list_file.h"
#include "tests/support/device_node.h"
#include "tests/support/list_file_texts.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), bytes.size());
}

const QByteArray oldFile = "old entry\r\n";

} // namespace

class ListFileTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readingAndRewritingKeepsEveryEntryExactly_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<QByteArray>("rewritten");

        QTest::newRow("two entries around an empty line")
            << QByteArray("http://a.example/feed.xml\r\n\r\nhttp://b.example/rss\r\n")
            << QStringList{"http://a.example/feed.xml", "http://b.example/rss"}
            << QByteArray("http://a.example/feed.xml\r\nhttp://b.example/rss\r\n");
        QTest::newRow("empty file") << QByteArray() << QStringList{} << QByteArray();
        QTest::newRow("empty lines only") << QByteArray("\r\n\r\n\n") << QStringList{} << QByteArray();
        QTest::newRow("a line of blanks is an entry")
            << QByteArray("  \t \r\n") << QStringList{"  \t "} << QByteArray("  \t \r\n");
        QTest::newRow("leading and trailing blanks stay")
            << QByteArray(" a \r\n") << QStringList{" a "} << QByteArray(" a \r\n");
        QTest::newRow("lone LF ends a line")
            << QByteArray("a\nb\r\nc\n") << QStringList{"a", "b", "c"} << QByteArray("a\r\nb\r\nc\r\n");
        QTest::newRow("last line without an end")
            << QByteArray("a\r\nb") << QStringList{"a", "b"} << QByteArray("a\r\nb\r\n");
        QTest::newRow("duplicates stay") << QByteArray("a\r\na\r\n") << QStringList{"a", "a"}
                                         << QByteArray("a\r\na\r\n");
        QTest::newRow("bytes that do not decode show as U+FFFD and are written back as they were")
            << QByteArray("caf\xe9\r\n\xff\xfe\xfd\r\n") << QStringList{u"caf\uFFFD"_qs, u"\uFFFD\uFFFD\uFFFD"_qs}
            << QByteArray("caf\xe9\r\n\xff\xfe\xfd\r\n");
        QTest::newRow("locale text") << QByteArray("caf\xc3\xa9\r\n") << QStringList{QStringLiteral("caf\u00e9")}
                                     << QByteArray("caf\xc3\xa9\r\n");
    }
    void readingAndRewritingKeepsEveryEntryExactly() {
        QFETCH(QByteArray, file);
        QFETCH(QStringList, entries);
        QFETCH(QByteArray, rewritten);
        QTemporaryDir folder;
        const QString path = listFilePath(folder.path());
        writeBytes(path, file);

        const ListFileResult read = readListFile(path);
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(textsOf(read.entries), entries);

        const ListFileResult saved = saveListFile(path, read.entries);
        QVERIFY2(saved, qPrintable(saved.error));
        QCOMPARE(fileBytes(path), rewritten);
    }

    void entriesTheUserChangedAreWrittenAnewTheOthersByteForByte() {
        QList<ListFileEntry> entries = parseListFile("caf\xe9\r\nold\xff\r\n\xfe\r\n");
        QCOMPARE(entries.size(), 3);
        entries[1].text = u"new \u00e9"_qs;
        entries.append(ListFileEntry(u"added"_qs));
        QCOMPARE(formatListFile(entries), QByteArray("caf\xe9\r\nnew \xc3\xa9\r\n\xfe\r\nadded\r\n"));
    }

    void theReadIsBoundedInBytesAndEntries_data() {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<qint64>("sparseSize"); // a file of this many zero bytes instead, when not 0
        QTest::addColumn<int>("entries");       // -1: too large
        const QByteArray line = "http://blog.example/feed.xml\r\n";
        const QByteArray mebibyte = QByteArray(maxListFileBytes - 2, 'a') + "\r\n";
        QTest::newRow("1 MiB") << mebibyte << qint64(0) << 1;
        QTest::newRow("1 MiB and a byte") << mebibyte + 'b' << qint64(0) << -1;
        QTest::newRow("100 MB, never read") << QByteArray() << qint64(100'000'000) << -1;
        QTest::newRow("10,000 entries") << line.repeated(maxListFileEntries) << qint64(0) << 10'000;
        QTest::newRow("10,001 entries") << line.repeated(maxListFileEntries + 1) << qint64(0) << -1;
        QTest::newRow("10,001 lines, one of them empty")
            << QByteArray("\r\n") + line.repeated(maxListFileEntries) << qint64(0) << 10'000;
    }
    void theReadIsBoundedInBytesAndEntries() {
        QFETCH(QByteArray, file);
        QFETCH(qint64, sparseSize);
        QFETCH(int, entries);
        QTemporaryDir folder;
        const QString path = listFilePath(folder.path());
        writeBytes(path, file);
        if (sparseSize > 0)
            QVERIFY(QFile::resize(path, sparseSize));

        const ListFileResult read = readListFile(path);
        if (entries >= 0) {
            QVERIFY2(read, qPrintable(read.error));
            QCOMPARE(read.entries.size(), entries);
            return;
        }
        QVERIFY(read.entries.isEmpty());
        QVERIFY2(read.error.contains(path) && read.error.contains("too large (more than 1 MiB or 10,000 entries)"),
                 qPrintable(read.error));
    }

    // The save replaces the file a link names only when it is a regular file of the user's in the
    // user's folders, and then atomically: beside the target, with the link left a link. Root's link
    // to a system file (/etc/passwd) is one to a file outside them.
    void aSaveGoesThroughALinkOnlyToARegularFileOfTheUser_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("refusal"); // empty: saved
        QTest::newRow("to a file of the user's beside the link") << "own file beside" << QString();
        QTest::newRow("to a file of the user's in the home folder") << "own file at home" << QString();
        QTest::newRow("to a file of the user's outside the home folder and the list's folder")
            << "own file elsewhere"
            << "outside the home folder and the list's own folder";
        QTest::newRow("to a file of another user") << "file of nobody"
                                                   << "a file of another user";
        QTest::newRow("to a directory") << "directory"
                                        << "which is not a regular file";
        QTest::newRow("to a named pipe") << "pipe"
                                         << "which is not a regular file";
        QTest::newRow("to a device") << "device"
                                     << "which is not a regular file";
        QTest::newRow("to nothing") << "missing"
                                    << "which does not exist";
    }
    void aSaveGoesThroughALinkOnlyToARegularFileOfTheUser() {
        QFETCH(QString, target);
        QFETCH(QString, refusal);
        QTemporaryDir folder;
        QTemporaryDir elsewhere;
        QTemporaryDir home;
        const QByteArray homeBefore = qgetenv("HOME");
        qputenv("HOME", QFile::encodeName(home.path()));
        const auto restoreHome = qScopeGuard([&] { qputenv("HOME", homeBefore); });
        const QString path = listFilePath(folder.path());
        QString targetPath = elsewhere.filePath(u"list"_qs);
        if (target == u"own file beside")
            targetPath = folder.filePath(u"real-list"_qs);
        if (target == u"own file at home")
            targetPath = home.filePath(u"list"_qs);
        if (target.startsWith(u"own file") || target == u"file of nobody")
            writeBytes(targetPath, oldFile);
        if (target == u"file of nobody" && (::geteuid() != 0 || ::chown(qPrintable(targetPath), 65534, 65534) != 0))
            QSKIP("needs root to give a file to another user");
        if (target == u"directory")
            QVERIFY(QDir().mkdir(targetPath));
        if (target == u"pipe")
            QCOMPARE(::mkfifo(qPrintable(targetPath), 0600), 0);
        if (target == u"device")
            targetPath = characterDevice(elsewhere.path(), "null", 1, 3);
        const auto everything = QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot | QDir::System;
        const QString targetFolder = QFileInfo(targetPath).absolutePath();
        const QStringList besideTheTarget = QDir(targetFolder).entryList(everything);
        QVERIFY(QFile::link(targetPath, path));
        const QStringList besideTheLink = QDir(folder.path()).entryList(everything);
        struct stat before {};
        const bool targetExisted = ::lstat(qPrintable(targetPath), &before) == 0;

        const ListFileResult saved = saveListFile(path, typedEntries({"a"}));
        QVERIFY(QFileInfo(path).isSymLink());
        QCOMPARE(QDir(folder.path()).entryList(everything), besideTheLink);
        if (targetFolder != folder.path())
            QCOMPARE(QDir(targetFolder).entryList(everything), besideTheTarget);
        if (refusal.isEmpty()) {
            QVERIFY2(saved, qPrintable(saved.error));
            QCOMPARE(fileBytes(targetPath), QByteArray("a\r\n"));
            return;
        }
        QVERIFY(!saved);
        QVERIFY2(saved.error.contains(path) && saved.error.contains(refusal), qPrintable(saved.error));
        struct stat after {};
        QCOMPARE(::lstat(qPrintable(targetPath), &after) == 0, targetExisted);
        QCOMPARE(after.st_mode, before.st_mode);
        if (target != u"missing" && QFileInfo(targetPath).isFile())
            QCOMPARE(fileBytes(targetPath), oldFile);
    }

    // The folders on the way to the file are made by the save; where one cannot be, the failure names
    // the folder and the cause, and a read there finds no list rather than a failure.
    void aSaveMakesTheFoldersOnTheWayOrSaysWhyNot_data() {
        QTest::addColumn<QString>("place");  // under the temporary folder; empty for no place at all
        QTest::addColumn<QString>("reason"); // empty: saved
        QTest::newRow("folders that are missing") << "share/tovrin" << QString();
        QTest::newRow("a file on the way") << "file/tovrin"
                                           << "\"{folder}/file\" is not a folder";
        QTest::newRow("a file deeper on the way") << "file/deeper/tovrin"
                                                  << "\"{folder}/file\" is not a folder";
        QTest::newRow("no home folder") << QString() << "there is no home folder to keep it in";
    }
    void aSaveMakesTheFoldersOnTheWayOrSaysWhyNot() {
        QFETCH(QString, place);
        QFETCH(QString, reason);
        QTemporaryDir folder;
        writeBytes(folder.filePath(u"file"_qs), oldFile);
        const QString path = place.isEmpty() ? QString() : listFilePath(folder.filePath(place));
        reason.replace(u"{folder}"_qs, folder.path());

        const ListFileResult read = readListFile(path);
        QVERIFY2(read && read.entries.isEmpty(), qPrintable(read.error));
        const ListFileResult saved = saveListFile(path, typedEntries({"a"}));
        QCOMPARE(fileBytes(folder.filePath(u"file"_qs)), oldFile);
        if (reason.isEmpty()) {
            QVERIFY2(saved, qPrintable(saved.error));
            QCOMPARE(fileBytes(path), QByteArray("a\r\n"));
            return;
        }
        QVERIFY(!saved);
        QVERIFY2(saved.error.contains(path) && saved.error.contains(reason), qPrintable(saved.error));
    }

    void aMissingFileIsAnEmptyListAndTheSaveCreatesIt() {
        QTemporaryDir folder;
        const QString path = listFilePath(folder.path());
        const ListFileResult read = readListFile(path);
        QVERIFY(read);
        QVERIFY(read.entries.isEmpty());
        QVERIFY(!QFile::exists(path));

        QVERIFY(saveListFile(path, typedEntries({"a"})));
        QCOMPARE(fileBytes(path), QByteArray("a\r\n"));
    }

    void aSaveReplacesALongerFileWhole() {
        QTemporaryDir folder;
        const QString path = listFilePath(folder.path());
        writeBytes(path, QByteArray(4096, 'x'));
        QVERIFY(saveListFile(path, typedEntries({"b"})));
        QCOMPARE(fileBytes(path), QByteArray("b\r\n"));
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"listxml.txt"});
    }

    void aPathThatIsAFolderFailsNamingTheFileAndTheReason() {
        QTemporaryDir folder;
        const QString path = listFilePath(folder.path());
        QVERIFY(QDir().mkdir(path));

        const ListFileResult read = readListFile(path);
        QVERIFY(!read);
        QVERIFY2(read.error.contains(path) && read.error.contains("directory"), qPrintable(read.error));

        const ListFileResult saved = saveListFile(path, typedEntries({"a"}));
        QVERIFY(!saved);
        QVERIFY2(saved.error.contains(path) && saved.error.contains("directory"), qPrintable(saved.error));
        QVERIFY(QFileInfo(path).isDir());
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{});
    }
};

QTEST_GUILESS_MAIN(ListFileTest)
#include "tst_list_file.moc"
