/*
 * Drives the accounts dialog through its buttons, then checks the entries it lists, the messages
 * it showed and the bytes of the list file. In-process cases go through Accounts, which opens the
 * dialog from a main window with a temporary program folder and a recording message box. Cases
 * that need another user, a file-size limit or a different environment start the
 * accounts_close_probe program through ProbeRun, and parseProbeOutput turns its printed lines back
 * into a result. Command1 adds the default address, Command2 removes the selected entry, and
 * Command7 saves and closes.
 */
#include "accounts/accounts_dialog.h"
#include "accounts/list_file.h"
#include "reader/main_window.h"
#include "common/settings.h"
#include "tests/support/device_node.h"
#include "tests/support/list_file_texts.h"
#include "tests/support/recording_platform.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>

#include <csignal>
#include <pwd.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The entry each press of Command1 is expected to append; the probe hands the same address to its
// own dialog.
const QString added = settings::defaultAccountAddress();

// A file that cannot be opened gives a marker text, so a missing file can never pass for an empty
// one in a comparison.
QByteArray fileBytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

// WriteOnly truncates what was there, and a short write counts as a failure.
bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

QStringList entriesOf(const Form2* dialog) {
    QStringList entries;
    for (int row = 0; row < dialog->List1->count(); ++row)
        entries << dialog->List1->item(row)->text();
    return entries;
}

// Searches the top-level widgets by type, hidden ones included. An empty list therefore means that
// the dialogs are destroyed, not merely closed.
QList<Form2*> loadedDialogs() {
    QList<Form2*> dialogs;
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (auto* dialog = qobject_cast<Form2*>(widget))
            dialogs << dialog;
    return dialogs;
}

// A main window whose program folder is a fresh temporary folder.
struct Accounts {
    Accounts() {
        Platform platform = stand_ins.platform();
        platform.programFolder = folder.path();
        window = std::make_unique<Form1>(platform);
    }
    QString path() const { return listFilePath(folder.path()); }
    // Shows the accounts dialog and returns it; null when there is not exactly one.
    Form2* showAccounts() {
        window->ShowAccounts();
        const QList<Form2*> dialogs = loadedDialogs();
        return dialogs.size() == 1 && dialogs.front()->isVisible() ? dialogs.front() : nullptr;
    }

    QTemporaryDir folder;
    RecordingPlatform stand_ins;
    std::unique_ptr<Form1> window;
};

// What the user sees after the probe has pressed "Add" and "Close" in a dialog on a list file.
struct ProbeOutcome {
    bool open = false;
    QStringList entries;
    QStringList messages;
};

// Reads the lines the probe prints. Both prefixes are eight characters long, hence mid(8):
// "entries a|b" gives the entries a and b. Once the dialog is gone the probe prints no entries
// line and the list stays empty, whereas an open dialog without entries gives one empty string.
ProbeOutcome parseProbeOutput(const QByteArray& output) {
    ProbeOutcome outcome;
    for (const QByteArray& line : output.split('\n')) {
        const QString text = QString::fromLocal8Bit(line);
        if (text == QLatin1String("open 1"))
            outcome.open = true;
        else if (text.startsWith(QLatin1String("entries ")))
            outcome.entries = text.mid(8).split(QLatin1Char('|'));
        else if (text.startsWith(QLatin1String("message ")))
            outcome.messages << text.mid(8);
    }
    return outcome;
}

// Tests give files to this user with chown. The number must equal the ids in becomeNobody and in
// the recursive chown commands below, or the probe would not own the files it works on.
constexpr uid_t nobody = 65534;
// The supplementary groups are cleared because root's groups would otherwise stay with the process
// and could grant access that a test means to deny.
const QStringList becomeNobody{"--reuid=65534", "--regid=65534", "--clear-groups"};

// After the cheap checks this tries the change of user for real by running "true", since an
// environment may refuse it even to root. Others need the execute bit on the temporary folder
// because the probe and its files lie below it.
bool canRunAsNobody(const QString& setpriv) {
    if (geteuid() != 0 || setpriv.isEmpty() || !QFileInfo(QDir::tempPath()).permission(QFile::ExeOther))
        return false;
    return QProcess::execute(setpriv, becomeNobody + QStringList{"true"}) == 0;
}

// The probe, copied where any user may run it, on a list file of its own folder.
struct ProbeRun {
    // Must succeed before run is called. The probe is copied because another user may be unable to
    // reach the build folder, and the copy's folder is opened to 0755 because QTemporaryDir makes
    // it for its owner only. The list file's own folder is left closed; a test that changes user
    // has to chown or chmod it.
    bool prepare(const QByteArray& contents) {
        path = listFilePath(folder.path());
        executable = probeFolder.filePath(QStringLiteral("accounts_close_probe"));
        return writeBytes(path, contents) && QFile::copy(QStringLiteral(ACCOUNTS_CLOSE_PROBE), executable) &&
               ::chmod(qPrintable(probeFolder.path()), 0755) == 0;
    }
    // Keeps the probe off the display and away from the home, runtime and data folders of whoever
    // runs the tests. A test may change environment further until run copies it into the process.
    ProbeRun() {
        environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        environment.insert(QStringLiteral("HOME"), probeFolder.path());
        environment.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        environment.remove(QStringLiteral("XDG_DATA_HOME"));
    }
    // Runs the probe, through setpriv when one is given, under a file-size limit when one is given,
    // with a user data folder (or "--from-environment") when one is given.
    bool run(const QString& setpriv, int fileSizeLimit, bool killedByTheLimit, const QString& userData = {}) {
        process.setProcessEnvironment(environment);
        // The modifier runs in the child before the program is executed, so the limit binds the
        // probe and not the test process. An ignored signal stays ignored across exec, which
        // carries SIG_IGN into the probe.
        if (fileSizeLimit > 0)
            process.setChildProcessModifier([fileSizeLimit, killedByTheLimit] {
                const rlimit limit{rlim_t(fileSizeLimit), rlim_t(fileSizeLimit)};
                ::setrlimit(RLIMIT_FSIZE, &limit);
                // Ignored, the limit makes write() fail with EFBIG; otherwise it kills the process mid-save.
                if (!killedByTheLimit)
                    ::signal(SIGXFSZ, SIG_IGN);
            });
        QStringList arguments{folder.path()};
        if (!userData.isEmpty())
            arguments << userData;
        // setpriv executes the probe in its own place, so the exit code and the output read
        // afterwards are the probe's.
        if (setpriv.isEmpty())
            process.start(executable, arguments);
        else
            process.start(setpriv, becomeNobody + QStringList{executable} + arguments);
        // False when the process could not be started or is still running after a minute. A true
        // result says nothing about how it ended, so callers check the exit code or status
        // themselves.
        return process.waitForFinished(60000);
    }

    QTemporaryDir folder;
    QTemporaryDir probeFolder;
    QString path;
    QString executable;
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

// Ends in CRLF as a saved file does, so it can be compared byte for byte. Its 11 bytes fit the
// 32-byte limit used below; the added address is what pushes a save past it.
const QByteArray oldFile = "old entry\r\n";

} // namespace

// Each test builds its own Accounts or ProbeRun, so no list file carries over from one to the
// next. A slot with a _data partner runs once for each row of it.
class AccountsDialogTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showAccountsListsTheFileAndCloseRewritesIt() {
        Accounts accounts;
        // Three special lines: an empty one, which is dropped; one with spaces around it, which
        // are kept; and one with the byte 0xE9, which is not valid UTF-8 here and is shown as
        // U+FFFD.
        QVERIFY(writeBytes(accounts.path(), "a\r\n\r\n b \r\ncaf\xe9\r\n"));
        QPointer<Form2> dialog = accounts.showAccounts();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("RSS Accounts"));
        QCOMPARE(entriesOf(dialog), (QStringList{"a", " b ", "caf\uFFFD"}));

        // Entries the user did not touch go back byte for byte, even those that do not decode.
        dialog->Command7->click();
        // QTRY_VERIFY runs the event loop while it waits, which gives a deferred deletion of the
        // dialog the chance to happen.
        QTRY_VERIFY(!dialog);
        QCOMPARE(fileBytes(accounts.path()), QByteArray("a\r\n b \r\ncaf\xe9\r\n"));
    }

    void aMissingFileGivesAnEmptyDialogAndAddTwiceSavesItTwice() {
        Accounts accounts;
        Form2* dialog = accounts.showAccounts();
        QVERIFY(dialog);
        QCOMPARE(entriesOf(dialog), QStringList{});
        QVERIFY(accounts.stand_ins.messages.shown.isEmpty());

        // Duplicates are not merged: two presses give two equal entries and, after the close, two
        // equal lines.
        dialog->Command1->click();
        dialog->Command1->click();
        QCOMPARE(entriesOf(dialog), (QStringList{added, added}));
        dialog->Command7->click();
        QCOMPARE(fileBytes(accounts.path()), (added + "\r\n" + added + "\r\n").toLocal8Bit());
    }

    // The first two rows keep Qt's current item apart from its selected item. An entry can be
    // current without being selected, and Command2 must then leave the list alone.
    void removeTakesOutTheSelectedEntryOnly_data() {
        QTest::addColumn<int>("currentRow");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QStringList>("left");
        QTest::newRow("nothing selected") << -1 << false << QStringList{"a", "b", "c"};
        QTest::newRow("current entry not selected") << 0 << false << QStringList{"a", "b", "c"};
        QTest::newRow("second entry selected") << 1 << true << QStringList{"a", "c"};
    }
    void removeTakesOutTheSelectedEntryOnly() {
        QFETCH(int, currentRow);
        QFETCH(bool, selected);
        QFETCH(QStringList, left);
        Accounts accounts;
        QVERIFY(writeBytes(accounts.path(), "a\r\nb\r\nc\r\n"));
        Form2* dialog = accounts.showAccounts();
        QVERIFY(dialog);
        dialog->List1->setCurrentRow(currentRow);
        // setCurrentRow selects the row as well, so the unselected case has to clear the selection
        // again; the row stays current.
        if (!selected)
            dialog->List1->clearSelection();

        dialog->Command2->click();
        QCOMPARE(entriesOf(dialog), left);
        dialog->Command7->click();
        // The expected bytes come from formatListFile, so this line checks which entries are
        // saved; the comparisons with literal text in other tests check the line format.
        QCOMPARE(fileBytes(accounts.path()), formatListFile(typedEntries(left)));
    }

    void askingAgainWhileShownKeepsUnsavedEntriesInTheOneDialog() {
        Accounts accounts;
        QVERIFY(writeBytes(accounts.path(), "a\r\n"));
        Form2* first = accounts.showAccounts();
        QVERIFY(first);
        first->Command1->click();

        // The second request must hand back the same dialog without reading the file again. A
        // fresh read would drop the added entry, which so far exists only in the list.
        Form2* second = accounts.showAccounts();
        QCOMPARE(second, first);
        QCOMPARE(entriesOf(second), (QStringList{"a", added}));
    }

    void aDialogOpenedAgainAfterCloseReadsTheFileAgain() {
        Accounts accounts;
        QVERIFY(writeBytes(accounts.path(), "a\r\n"));
        QPointer<Form2> first = accounts.showAccounts();
        QVERIFY(first);
        first->Command7->click();
        // The first dialog has to be gone before the next request, because a dialog that still
        // lives would be returned with its old entries.
        QTRY_VERIFY(!first);
        QVERIFY(writeBytes(accounts.path(), "b\r\n"));

        Form2* second = accounts.showAccounts();
        QVERIFY(second);
        QCOMPARE(entriesOf(second), QStringList{"b"});
    }

    // The dialog opens at once on whatever stands at the list file's path, tells what it found, and
    // closes without writing over it.
    // Nothing the dialog did not show is ever lost: a file it cannot read whole is never written, and
    // a change made in the dialog is told, at the close, not to be saved and why.
    void aFileThatCannotBeReadIsReportedAndNotSavedOver_data() {
        // kind chooses what the test puts at the path, reason is text each message must contain,
        // shown is what the dialog lists after the read, and changed says whether Command1 is
        // pressed before the close.
        QTest::addColumn<QString>("kind");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<QStringList>("shown");
        QTest::addColumn<bool>("changed");
        QTest::newRow("a directory") << "directory"
                                     << "it is a directory, not a regular file" << QStringList() << true;
        QTest::newRow("a named pipe") << "pipe"
                                      << "it is a named pipe, not a regular file" << QStringList() << true;
        QTest::newRow("a link to an endless device") << "device"
                                                     << "it is a character device" << QStringList() << true;
        QTest::newRow("over 1 MiB") << "large"
                                    << "it is too large" << QStringList() << true;
        QTest::newRow("a line longer than the read bound") << "long line"
                                                           << "it is too large" << QStringList() << true;
        QTest::newRow("over 10,000 entries") << "many"
                                             << "it is too large" << QStringList() << true;
        QTest::newRow("unchanged: told once, at the read") << "large"
                                                           << "it is too large" << QStringList() << false;
        QTest::newRow("a link to a file of the user's outside the user's folders: shown, never written")
            << "own file elsewhere"
            << "will not be saved: it is a symbolic link to" << QStringList{"old entry"} << true;
        QTest::newRow("a link to a file of another user: shown, never written")
            << "file of nobody"
            << "will not be saved: it is a symbolic link to" << QStringList{"old entry"} << true;
    }
    void aFileThatCannotBeReadIsReportedAndNotSavedOver() {
        QFETCH(QString, kind);
        QFETCH(QString, reason);
        QFETCH(QStringList, shown);
        QFETCH(bool, changed);
        Accounts accounts;
        QTemporaryDir elsewhere;
        const QString other = elsewhere.filePath(QStringLiteral("list"));
        if (kind == u"directory")
            QVERIFY(QDir().mkdir(accounts.path()));
        // Opening a named pipe for reading normally blocks until a writer comes, and none comes
        // here, so a dialog that simply opened the path would hang.
        if (kind == u"pipe")
            QCOMPARE(::mkfifo(qPrintable(accounts.path()), 0600), 0);
        // The path itself is only a link, so the dialog has to judge what it leads to; reading the
        // device to its end would never finish.
        if (kind == u"device")
            QVERIFY(QFile::link(characterDevice(elsewhere.path(), "zero", 1, 5), accounts.path()));
        // One byte past the limit, the smallest size that must be refused.
        if (kind == u"large")
            QVERIFY(writeBytes(accounts.path(), QByteArray(maxListFileBytes + 1, 'a')));
        // The overlong line stands between two ordinary ones. Not even "first" may be listed,
        // since a partly read file must not look like a whole one.
        if (kind == u"long line")
            QVERIFY(writeBytes(accounts.path(), "first\r\n" + QByteArray(maxListFileBytes + 10, 'x') + "\r\nlast\r\n"));
        // With the limit at 10,000 entries this makes 10,001 lines of 7 bytes, 70,007 bytes in
        // all. That is far below 1 MiB, so only the count of entries can be the reason for the
        // refusal.
        if (kind == u"many")
            QVERIFY(writeBytes(accounts.path(), QByteArray("entry\r\n").repeated(maxListFileEntries + 1)));
        if (kind == u"own file elsewhere") {
            if (QFileInfo(other).canonicalFilePath().startsWith(QDir::homePath() + u'/'))
                QSKIP("needs a temporary folder outside the home folder");
            QVERIFY(writeBytes(other, oldFile) && QFile::link(other, accounts.path()));
        }
        if (kind == u"file of nobody") {
            if (::geteuid() != 0)
                QSKIP("needs root to give a file to another user");
            // Only the target is given away; the link made next still belongs to the user running
            // the test, so the owner of the target is what the dialog has to notice.
            QVERIFY(writeBytes(other, oldFile) && ::chown(qPrintable(other), nobody, nobody) == 0);
            QVERIFY(QFile::link(other, accounts.path()));
        }
        // lstat describes the path itself and does not follow a link. As st_mode holds the file
        // type besides the permissions, comparing it after the close shows whether a save has put
        // a regular file in place of the link, pipe or directory.
        struct stat before {};
        QCOMPARE(::lstat(qPrintable(accounts.path()), &before), 0);

        QPointer<Form2> dialog = accounts.showAccounts();
        QVERIFY(dialog);
        QCOMPARE(entriesOf(dialog), shown);
        QCOMPARE(accounts.stand_ins.messages.shown.size(), 1);
        const QString message = accounts.stand_ins.messages.shown.front().text;
        QVERIFY2(message.contains(accounts.path()) && message.contains(reason), qPrintable(message));

        // The save is skipped and the close goes through; a change is told to be lost, and why.
        if (changed)
            dialog->Command1->click();
        dialog->Command7->click();
        QTRY_VERIFY(!dialog);
        // One message comes at the read. A second comes at the close only when there is a change
        // to lose, so an untouched dialog ends with 1 and a changed one with 2.
        QCOMPARE(accounts.stand_ins.messages.shown.size(), changed ? 2 : 1);
        if (changed) {
            const QString told = accounts.stand_ins.messages.shown.back().text;
            QVERIFY2(told.startsWith(u"The changes to the list are not saved this time.") &&
                         told.contains(accounts.path()) && told.contains(reason),
                     qPrintable(told));
        }
        struct stat after {};
        QCOMPARE(::lstat(qPrintable(accounts.path()), &after), 0);
        QCOMPARE(after.st_mode, before.st_mode);
        QCOMPARE(after.st_size, before.st_size);
        // The lstat values cover only the link, so the content of its target is compared
        // separately.
        if (kind == u"file of nobody" || kind == u"own file elsewhere")
            QCOMPARE(fileBytes(other), oldFile);
    }

    void aFailedSaveKeepsTheDialogOpenWithItsEntries() {
        Accounts accounts;
        QPointer<Form2> dialog = accounts.showAccounts();
        QVERIFY(dialog);
        dialog->Command1->click();
        // Made after the dialog has read the missing file, so the save is the first to meet it. A
        // directory in the way stops the save even for root, whom permission bits would not stop.
        QVERIFY(QDir().mkdir(accounts.path()));

        // No answers are scripted, so the question about the failed save gets Cancel, and the
        // dialog must stay.
        dialog->Command7->click();
        // Lets pending events run, so a deletion queued by mistake would have taken effect before
        // the dialog is checked.
        QTest::qWait(0);
        QVERIFY(dialog && dialog->isVisible());
        QCOMPARE(entriesOf(dialog), QStringList{added});
        QCOMPARE(accounts.stand_ins.messages.shown.size(), 1);
        const QString message = accounts.stand_ins.messages.shown.front().text;
        QVERIFY2(message.contains(accounts.path()) && message.contains("directory"), qPrintable(message));

        // Once the cause is gone, the same close saves and unloads.
        QVERIFY(QDir().rmdir(accounts.path()));
        dialog->close();
        QTRY_VERIFY(!dialog);
        QCOMPARE(fileBytes(accounts.path()), (added + "\r\n").toLocal8Bit());
    }

    void quitApplicationSavesAnOpenDialogFirst_data() {
        // answer matters only where the save fails. In the first row no question is asked, so its
        // NoButton is never used.
        QTest::addColumn<bool>("saveFails");
        QTest::addColumn<QMessageBox::StandardButton>("answer");
        QTest::addColumn<bool>("ends");
        QTest::newRow("save succeeds") << false << QMessageBox::NoButton << true;
        QTest::newRow("save fails, changes discarded: the ending goes on") << true << QMessageBox::Discard << true;
        QTest::newRow("save fails, back to the dialog: the program goes on") << true << QMessageBox::Cancel << false;
    }
    void quitApplicationSavesAnOpenDialogFirst() {
        QFETCH(bool, saveFails);
        QFETCH(QMessageBox::StandardButton, answer);
        QFETCH(bool, ends);
        Accounts accounts;
        accounts.window->show();
        Form2* dialog = accounts.showAccounts();
        QVERIFY(dialog);
        dialog->Command1->click();
        if (saveFails)
            QVERIFY(QDir().mkdir(accounts.path()));
        accounts.stand_ins.messages.answers = {answer};

        accounts.window->QuitApplication();
        // Checked without waiting: if the ending goes on, the dialog must be destroyed by the time
        // QuitApplication returns. After Cancel both the dialog and the main window must still be
        // there.
        QCOMPARE(loadedDialogs().isEmpty(), ends);
        QCOMPARE(accounts.window->isVisible(), !ends);
        QCOMPARE(accounts.stand_ins.messages.shown.size(), saveFails ? 1 : 0);
        if (!saveFails)
            QCOMPARE(fileBytes(accounts.path()), (added + "\r\n").toLocal8Bit());
    }

    // Each answer to a failed save, the cause of the failure gone or not before the answer.
    void aFailedSaveAsksToRetryDiscardOrGoBack_data() {
        // questions counts how often the dialog asked, and saved tells whether a regular file
        // stands at the list file's path in the end.
        QTest::addColumn<QList<QMessageBox::StandardButton>>("answers");
        QTest::addColumn<bool>("causeRemovedFirst");
        QTest::addColumn<bool>("staysOpen");
        QTest::addColumn<int>("questions");
        QTest::addColumn<bool>("saved");
        using Buttons = QList<QMessageBox::StandardButton>;
        // The directory in the way is removed while the question is open, so the save that follows
        // Retry finds the path free: one question and a saved file.
        QTest::newRow("retry once the cause is gone: saved")
            << Buttons{QMessageBox::Retry} << true << false << 1 << true;
        // The directory stays, so the save after Retry fails as well and asks again; Discard then
        // closes the dialog. That makes two questions and no file.
        QTest::newRow("retry, fails again, then discard")
            << Buttons{QMessageBox::Retry, QMessageBox::Discard} << false << false << 2 << false;
        QTest::newRow("go back: the dialog stays with its entries")
            << Buttons{QMessageBox::Cancel} << false << true << 1 << false;
    }
    void aFailedSaveAsksToRetryDiscardOrGoBack() {
        QFETCH(QList<QMessageBox::StandardButton>, answers);
        QFETCH(bool, causeRemovedFirst);
        QFETCH(bool, staysOpen);
        QFETCH(int, questions);
        QFETCH(bool, saved);
        Accounts accounts;
        QPointer<Form2> dialog = accounts.showAccounts();
        QVERIFY(dialog);
        dialog->Command1->click();
        QVERIFY(QDir().mkdir(accounts.path()));
        accounts.stand_ins.messages.answers = answers;
        if (causeRemovedFirst)
            accounts.stand_ins.messages.onShow = [&] { QDir().rmdir(accounts.path()); };

        dialog->Command7->click();
        QTest::qWait(0);
        QCOMPARE(bool(dialog) && dialog->isVisible(), staysOpen);
        QCOMPARE(accounts.stand_ins.messages.shown.size(), questions);
        QCOMPARE(accounts.stand_ins.messages.askedButtons,
                 QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel);
        if (staysOpen)
            QCOMPARE(entriesOf(dialog), QStringList{added});
        // isFile is false for the directory still in the way as well as for an empty path, so it
        // is true only after a real save.
        QCOMPARE(QFileInfo(accounts.path()).isFile(), saved);
    }

    void theProgramEndsOnceBothWindowsHaveClosed_data() {
        QTest::addColumn<bool>("mainWindowInTray");
        QTest::newRow("main window closed first: ends when the dialog closes") << false;
        QTest::newRow("main window in the tray: goes on after the dialog closes") << true;
    }
    void theProgramEndsOnceBothWindowsHaveClosed() {
        QFETCH(bool, mainWindowInTray);
        Accounts accounts;
        accounts.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(accounts.window.get()));
        Form2* dialog = accounts.showAccounts();
        QVERIFY(dialog);
        dialog->Command1->click();
        if (mainWindowInTray) {
            accounts.window->MinimizeWindow();
            QTRY_VERIFY(!accounts.window->isVisible());
        } else {
            // Queued so that the main window closes inside exec(), the loop whose end is being
            // tested. The dialog is still open then, so the program must go on.
            QTimer::singleShot(0, accounts.window.get(), [&] { accounts.window->close(); });
        }

        // A program that has not ended on its own shortly after the dialog closed is ended here, with 2.
        bool dialogClosed = false;
        // The 200 ms let the queued close of the main window act first. If the program ended with
        // that window alone, exec() would return before this runs and dialogClosed would still be
        // false.
        QTimer::singleShot(200, dialog, [&] {
            dialogClosed = true;
            dialog->Command7->click();
            QTimer::singleShot(500, [] { QCoreApplication::exit(2); });
        });
        const int ended = QApplication::exec();
        QVERIFY(dialogClosed);
        // 0 means the program ended by itself after the dialog closed. With the main window in the
        // tray it must still be running 500 ms later, when the timer ends it with 2.
        QCOMPARE(ended, mainWindowInTray ? 2 : 0);
        QCOMPARE(fileBytes(accounts.path()), (added + "\r\n").toLocal8Bit());
    }

    void tabGoesAddRemoveCloseThenTheList() {
        Accounts accounts;
        Form2* dialog = accounts.showAccounts();
        QVERIFY(dialog);
        // Keys are sent to the widget with the focus, and there is none until the dialog's window
        // is active.
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        dialog->Command1->setFocus();
        // Starts from Command1 and returns to it, so the whole circle is checked, including that
        // Tab leaves the list instead of moving within it.
        const QList<QWidget*> order{dialog->Command2, dialog->Command7, dialog->List1, dialog->Command1};
        for (QWidget* next : order) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QCOMPARE(QApplication::focusWidget(), next);
        }
    }

    // A folder of mode 0555 admits no new file. A file of mode 0444 in a writable folder could
    // still be replaced by a rename, so that refusal has to come from looking at the file's own
    // mode. Mode 0200 lets the owner write but not read: the dialog never saw the content, so it
    // closes without saving.
    void faultsDuringTheSaveLeaveTheOldFileAndTheEntries_data() {
        QTest::addColumn<bool>("asNobody");
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<int>("fileMode");
        QTest::addColumn<int>("fileSizeLimit");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<bool>("staysOpen");
        QTest::newRow("read-only folder") << true << 0555 << 0644 << 0 << "Permission denied" << true;
        QTest::newRow("read-only file") << true << 0755 << 0444 << 0 << "not writable" << true;
        QTest::newRow("file-size limit") << false << 0755 << 0644 << 32 << "File too large" << true;
        QTest::newRow("unreadable file: never saved over") << true << 0755 << 0200 << 0 << "Permission denied" << false;
    }
    void faultsDuringTheSaveLeaveTheOldFileAndTheEntries() {
        QFETCH(bool, asNobody);
        QFETCH(int, folderMode);
        QFETCH(int, fileMode);
        QFETCH(int, fileSizeLimit);
        QFETCH(QString, reason);
        QFETCH(bool, staysOpen);
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        // Root ignores mode bits, so these faults need another user; only root can become one.
        if (asNobody && !canRunAsNobody(setpriv))
            QSKIP("needs root, setpriv and a temporary folder that other users can enter");

        ProbeRun probe;
        QVERIFY(probe.prepare(oldFile));
        if (asNobody) {
            // The modes set below are meant for the owner, so the probe's user must own both the
            // folder and the file; otherwise the bits for others would decide.
            QVERIFY(::chown(qPrintable(probe.folder.path()), nobody, nobody) == 0);
            QVERIFY(::chown(qPrintable(probe.path), nobody, nobody) == 0);
        }
        QVERIFY(::chmod(qPrintable(probe.path), mode_t(fileMode)) == 0);
        QVERIFY(::chmod(qPrintable(probe.folder.path()), mode_t(folderMode)) == 0);

        QVERIFY(probe.run(asNobody ? setpriv : QString(), fileSizeLimit, false));
        QCOMPARE(probe.process.exitCode(), 0);
        const ProbeOutcome outcome = parseProbeOutput(probe.process.readAllStandardOutput());
        QCOMPARE(outcome.open, staysOpen);
        if (staysOpen)
            QCOMPARE(outcome.entries, (QStringList{"old entry", added}));
        // A file that could not be read is told of at the read, and the lost change again at the close.
        QCOMPARE(outcome.messages.size(), staysOpen ? 1 : 2);
        for (const QString& message : outcome.messages)
            QVERIFY2(message.contains(probe.path) && message.contains(reason), qPrintable(message));
        QVERIFY(::chmod(qPrintable(probe.path), 0644) == 0);
        QCOMPARE(fileBytes(probe.path), oldFile);
        // Hidden files are listed too, so a temporary file left behind by the failed save would
        // show up here.
        QCOMPARE(QDir(probe.folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"listxml.txt"});
    }

    // The user (not root) may write in the program's folder or not; a list saved in the user's data
    // folder before may be there or not.
    void theListFileLivesWhereTheUserMayWrite_data() {
        // An empty savedBefore means that no list exists in the user's data folder beforehand. An
        // empty inUserData means that none may exist there afterwards.
        QTest::addColumn<int>("folderMode");
        QTest::addColumn<QByteArray>("savedBefore");
        QTest::addColumn<QByteArray>("inProgramFolder");
        QTest::addColumn<QByteArray>("inUserData");
        const QByteArray withAdded = oldFile + (added + "\r\n").toLocal8Bit();
        QTest::newRow("writable program folder: stays there") << 0755 << QByteArray() << withAdded << QByteArray();
        // The program folder's list is read but cannot be written there, so the old entry and the
        // added one end up in the user's data folder while the program folder keeps its file
        // unchanged.
        QTest::newRow("installed: the program folder's list starts the user's")
            << 0555 << QByteArray() << oldFile << withAdded;
        // A list the user already has wins over the program folder's, and the two are not merged:
        // "mine" and the added address are saved, without "old entry".
        QTest::newRow("installed, saved before: the user's list is read")
            << 0555 << QByteArray("mine\r\n") << oldFile << QByteArray("mine\r\n") + (added + "\r\n").toLocal8Bit();
    }
    void theListFileLivesWhereTheUserMayWrite() {
        QFETCH(int, folderMode);
        QFETCH(QByteArray, savedBefore);
        QFETCH(QByteArray, inProgramFolder);
        QFETCH(QByteArray, inUserData);
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (!canRunAsNobody(setpriv))
            QSKIP("needs root, setpriv and a temporary folder that other users can enter");
        ProbeRun probe;
        QVERIFY(probe.prepare(oldFile));
        // The user data folder does not exist yet; its parent is the user's.
        QTemporaryDir home;
        const QString userData = home.filePath(QStringLiteral("share/tovrin"));
        QVERIFY(::chown(qPrintable(home.path()), nobody, nobody) == 0);
        if (!savedBefore.isEmpty())
            QVERIFY(QDir().mkpath(userData) && writeBytes(listFilePath(userData), savedBefore));
        QVERIFY(::chown(qPrintable(probe.folder.path()), nobody, nobody) == 0);
        QVERIFY(::chown(qPrintable(probe.path), nobody, nobody) == 0);
        QVERIFY(::chmod(qPrintable(probe.folder.path()), mode_t(folderMode)) == 0);
        // The data folder and the list in it were made by root, so everything under home is handed
        // to the probe's user in one go.
        QVERIFY(QProcess::execute(QStringLiteral("chown"), {"-R", "65534:65534", home.path()}) == 0);

        QVERIFY(probe.run(setpriv, 0, false, userData));
        QCOMPARE(probe.process.exitCode(), 0);
        const ProbeOutcome outcome = parseProbeOutput(probe.process.readAllStandardOutput());
        // No message and a closed dialog show that the save went through; the byte comparisons
        // below show in which place.
        QCOMPARE(outcome.messages, QStringList());
        QVERIFY(!outcome.open);
        QCOMPARE(fileBytes(probe.path), inProgramFolder);
        if (inUserData.isEmpty())
            QVERIFY(!QFileInfo::exists(listFilePath(userData)));
        else
            QCOMPARE(fileBytes(listFilePath(userData)), inUserData);
    }

    // Installed (the program's folder read-only) and run as another user: the list goes to the data
    // folder the environment gives, and where it cannot, the message names the real place and cause.
    void theUserDataFolderComesFromTheEnvironment_data() {
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE, NAME alone to unset; {home} is a home of nobody's
        QTest::addColumn<QString>("savedTo");         // under {home}; empty when not saved
        QTest::addColumn<QString>("message");         // the start of the one message; empty for none
        // ProbeRun has already unset XDG_DATA_HOME, so HOME decides alone and the default
        // .local/share below it is used.
        QTest::newRow("HOME set") << QStringList{u"HOME={home}"_qs} << ".local/share/tovrin/listxml.txt" << QString();
        // HOME still names the probe's own folder here, so the list can appear under {home}/data
        // only if XDG_DATA_HOME takes precedence.
        QTest::newRow("XDG_DATA_HOME set")
            << QStringList{u"XDG_DATA_HOME={home}/data"_qs} << "data/tovrin/listxml.txt" << QString();
        // The XDG base directory rules accept absolute paths only, so the place falls back to the
        // one under HOME.
        QTest::newRow("a relative XDG_DATA_HOME is ignored") << QStringList{u"HOME={home}"_qs, u"XDG_DATA_HOME=data"_qs}
                                                             << ".local/share/tovrin/listxml.txt" << QString();
        // {home}/file is a regular file made by the test, so no folder can be created below it.
        // The message must name that path as the cause.
        QTest::newRow("XDG_DATA_HOME names a file")
            << QStringList{u"XDG_DATA_HOME={home}/file"_qs} << QString()
            << "Could not save the accounts list to \"{home}/file/tovrin/listxml.txt\": \"{home}/file\" is not a "
               "folder.";
        QTest::newRow("HOME unset: the user database's home, which does not exist")
            << QStringList{u"HOME"_qs} << QString()
            << "Could not save the accounts list to \"{nobody's home}/.local/share/tovrin/listxml.txt\": the home "
               "folder \"{nobody's home}\" does not exist and cannot be made: Permission denied.";
    }
    void theUserDataFolderComesFromTheEnvironment() {
        QFETCH(QStringList, environment);
        QFETCH(QString, savedTo);
        QFETCH(QString, message);
        const QString setpriv = QStandardPaths::findExecutable(QStringLiteral("setpriv"));
        if (!canRunAsNobody(setpriv))
            QSKIP("needs root, setpriv and a temporary folder that other users can enter");
        // getpwuid returns null when the user is not in the database, and its result may be
        // overwritten by a later call, so the home folder is copied out at once.
        const passwd* entry = ::getpwuid(nobody);
        const QString nobodysHome = entry ? QFile::decodeName(entry->pw_dir) : QString();
        // Only the row that unsets HOME holds the bare element "HOME"; "HOME={home}" is a
        // different string, so the condition applies to that one row.
        if (environment.contains(u"HOME"_qs) && (nobodysHome.isEmpty() || QFileInfo::exists(nobodysHome)))
            QSKIP("needs a user database whose home folder for nobody does not exist");
        ProbeRun probe;
        QVERIFY(probe.prepare(oldFile));
        // The folder stays with the user running the tests. Mode 0555 lets the probe's user enter
        // and read it but not write, as with an installed program.
        QVERIFY(::chmod(qPrintable(probe.folder.path()), 0555) == 0);
        QTemporaryDir home;
        QVERIFY(writeBytes(home.filePath(u"file"_qs), oldFile));
        QVERIFY(QProcess::execute(QStringLiteral("chown"), {"-R", "65534:65534", home.path()}) == 0);
        // A copy, because the placeholder is replaced in it. An element with "=" is split at the
        // first one and the rest, further "=" included, is the value; an element without it names
        // a variable to remove.
        for (QString setting : environment) {
            setting.replace(u"{home}"_qs, home.path());
            if (setting.contains(u'='))
                probe.environment.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
            else
                probe.environment.remove(setting);
        }
        message.replace(u"{home}"_qs, home.path()).replace(u"{nobody's home}"_qs, nobodysHome);

        QVERIFY(probe.run(setpriv, 0, false, QStringLiteral("--from-environment")));
        QCOMPARE(probe.process.exitCode(), 0);
        const ProbeOutcome outcome = parseProbeOutput(probe.process.readAllStandardOutput());
        QCOMPARE(fileBytes(probe.path), oldFile);
        // The file standing in the way of the data folder must survive with its content, whichever
        // row runs.
        QCOMPARE(fileBytes(home.filePath(u"file"_qs)), oldFile);
        if (message.isEmpty()) {
            QCOMPARE(outcome.messages, QStringList());
            QVERIFY(!outcome.open);
            QCOMPARE(fileBytes(home.filePath(savedTo)), oldFile + (added + "\r\n").toLocal8Bit());
            return;
        }
        QCOMPARE(outcome.messages.size(), 1);
        // Only the start is compared, so the message may go on after the cause.
        QVERIFY2(outcome.messages.front().startsWith(message), qPrintable(outcome.messages.front()));
        // The dialog stays, with the entries, for the user to try again or discard them.
        QVERIFY(outcome.open);
        QCOMPARE(outcome.entries, (QStringList{"old entry", added}));
    }

    // Runs the probe as the current user with the size limit's signal left at its default, so the
    // save dies in the middle of writing. The list file must still hold the old bytes, which works
    // only if the new text is written somewhere else first.
    void aSaveKilledBeforeTheRenameLeavesTheOldFile() {
        ProbeRun probe;
        QVERIFY(probe.prepare(oldFile));
        QVERIFY(probe.run(QString(), 32, true));
        // Proves that the signal ended the probe. A normal exit would mean that the save never
        // reached the limit and the comparison below showed nothing.
        QCOMPARE(probe.process.exitStatus(), QProcess::CrashExit);
        QCOMPARE(fileBytes(probe.path), oldFile);
    }
};

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here as well.
QTEST_MAIN(AccountsDialogTest)
#include "tst_accounts_dialog.moc"
