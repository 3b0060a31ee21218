#include "accounts/list_file.h"
#include "common/settings.h"
#include "tests/support/list_file_texts.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

const QByteArray oldFile = "old entry\r\n";

// What a run of the accounts dialog probe showed (after pressing "Add" and "Close"), and how it ended.
struct ProbeRun {
    QProcess::ExitStatus exitStatus = QProcess::CrashExit;
    bool open = false;
    QString entries;
    QStringList messages;
    // Any other lines, from a script around the probe.
    QStringList otherLines;
};

ProbeRun runProbe(QProcess& process, const QString& program, const QStringList& arguments, const QString& home) {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.insert(QStringLiteral("HOME"), home);
    environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    ProbeRun run;
    if (!process.waitForFinished(60'000))
        return run;
    run.exitStatus = process.exitStatus();
    for (const QByteArray& line : process.readAllStandardOutput().split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text == QLatin1String("open 1"))
            run.open = true;
        else if (text.startsWith(QLatin1String("entries ")))
            run.entries = text.mid(8);
        else if (text.startsWith(QLatin1String("message ")))
            run.messages << text.mid(8);
        else if (!text.isEmpty())
            run.otherLines << text;
    }
    return run;
}

QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

} // namespace

// The accounts list under faults of the machine: the save fails or never ends, and the old file
// stays whole and readable.
class ListFileFaultsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aProcessKilledInTheMiddleOfTheSaveLeavesTheOldFile() {
        QTemporaryDir folder;
        const QString path = listFilePath(folder.path());
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write(oldFile) == oldFile.size());
        old.close();

        // A child that only saves, under a file-size limit with its signal left as it is: the write
        // past the limit kills it, before the finished file could replace the old one.
        const QList<ListFileEntry> entries = typedEntries({"old entry", "an entry long enough to pass the limit"});
        const pid_t child = fork();
        QVERIFY(child >= 0);
        if (child == 0) {
            const rlimit limit{rlim_t(16), rlim_t(16)};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            ::signal(SIGXFSZ, SIG_DFL);
            saveListFile(path, entries);
            _exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFSIGNALED(status));
        QCOMPARE(WTERMSIG(status), SIGXFSZ);

        QCOMPARE(fileBytes(path), oldFile);
        QCOMPARE(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"listxml.txt"});
        const ListFileResult read = readListFile(path);
        QVERIFY2(read, qPrintable(read.error));
        QCOMPARE(textsOf(read.entries), QStringList{"old entry"});
        const ListFileResult saved = saveListFile(path, entries);
        QVERIFY2(saved, qPrintable(saved.error));
        QCOMPARE(fileBytes(path), formatListFile(entries));
    }

    void aFullDiskFailsTheSaveNamingTheFileAndKeepsTheEntries() {
        const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
        QTemporaryDir folder;
        QTemporaryDir home;
        // A small file system of its own needs a mount namespace, which only root may make.
        if (geteuid() != 0 || unshare.isEmpty() ||
            QProcess::execute(unshare, {"--mount", "mount", "-t", "tmpfs", "tmpfs", folder.path()}) != 0)
            QSKIP("needs root and unshare to mount a small file system");
        const QString path = listFilePath(folder.path());
        // In a mount namespace of its own: a 64 KiB file system over the folder, the old list, a filler
        // that takes every free block, then the probe; after it, the list's bytes as hexadecimal.
        const QString script = QStringLiteral(
            "mount -t tmpfs -o size=64k tmpfs \"$1\" && printf 'old entry\\r\\n' >\"$1/listxml.txt\" || exit 3; "
            "dd if=/dev/zero of=\"$1/filler\" bs=4096 2>/dev/null; "
            "\"$2\" \"$1\"; echo \"file $(od -An -tx1 \"$1/listxml.txt\" | tr -d ' \\n')\"; "
            "echo \"files $(ls -A \"$1\" | tr '\\n' ' ')\"");
        QProcess process;
        const ProbeRun run = runProbe(
            process, unshare,
            {"--mount", "sh", "-c", script, "sh", folder.path(), QStringLiteral(ACCOUNTS_CLOSE_PROBE)}, home.path());
        QCOMPARE(run.exitStatus, QProcess::NormalExit);
        QCOMPARE(process.exitCode(), 0);

        QVERIFY(run.open);
        QCOMPARE(run.entries, QStringLiteral("old entry|") + settings::defaultAccountAddress());
        QCOMPARE(run.messages.size(), 1);
        QVERIFY2(run.messages.front().contains(path) && run.messages.front().contains("No space left on device"),
                 qPrintable(run.messages.front()));
        // The old file whole, and no unfinished file beside it.
        QCOMPARE(run.otherLines, (QStringList{"file " + oldFile.toHex(), "files filler listxml.txt "}));
    }
};

QTEST_GUILESS_MAIN(ListFileFaultsTest)
#include "tst_list_file_faults.moc"
