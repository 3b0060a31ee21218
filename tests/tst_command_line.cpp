/*
 * Tests argument handling at two levels: readCommandLine is called directly with argument lists,
 * and the program named by TOVRIN_PROGRAM is started as a child process and judged by its exit
 * code and output. The process tests differ in what they take away from the child: its display
 * variables, a writable standard output or a reachable display server. They fix the exit codes: 0
 * for help and version, 2 for a refused argument, 1 when the answer cannot be written or no
 * display opens. Environment changes go to the child alone, so the test process keeps its own
 * variables.
 */
#include "reader/command_line.h"
#include "common/settings.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsOursAndLeavesQtsOwn_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        // The kinds go through the data table as int, so a mismatch is reported as two numbers in
        // this enum's values.
        const int start = int(CommandLine::Kind::Start), help = int(CommandLine::Kind::Help),
                  version = int(CommandLine::Kind::Version), refused = int(CommandLine::Kind::Refused);

        QTest::newRow("no arguments start") << QStringList() << start;
        QTest::newRow("--help") << QStringList{u"--help"_qs} << help;
        QTest::newRow("-h") << QStringList{u"-h"_qs} << help;
        QTest::newRow("--version") << QStringList{u"--version"_qs} << version;
        // The first unknown argument must not end the reading at once: the rest of the list still
        // has to be searched for a help request.
        QTest::newRow("help wins over an unknown argument before it")
            << QStringList{u"--bogus"_qs, u"--help"_qs} << help;
        // A plain word is refused on its own, as "feed.xml" below, so Start shows that "offscreen"
        // was taken as the value of "-platform".
        QTest::newRow("Qt option with its value") << QStringList{u"-platform"_qs, u"offscreen"_qs} << start;
        QTest::newRow("Qt option with two dashes") << QStringList{u"--style"_qs, u"Fusion"_qs} << start;
        QTest::newRow("Qt option with an attached value") << QStringList{u"-style=Fusion"_qs} << start;
        // "-display" consumes ":3" while "-reverse" consumes nothing; the reader has to know which
        // Qt options take a value.
        QTest::newRow("several Qt options") << QStringList{u"-display"_qs, u":3"_qs, u"-reverse"_qs} << start;
        // "--help-me" belongs to "-qwindowtitle" and must not be examined as an option itself, or
        // it would be refused as unknown.
        QTest::newRow("a Qt option's value may look like an option")
            << QStringList{u"-qwindowtitle"_qs, u"--help-me"_qs} << start;

        QTest::newRow("unknown option") << QStringList{u"--bogus"_qs} << refused;
        QTest::newRow("a plain word") << QStringList{u"feed.xml"_qs} << refused;
        QTest::newRow("Qt option without its value") << QStringList{u"-platform"_qs} << refused;
        QTest::newRow("Qt flag given a value") << QStringList{u"-reverse=1"_qs} << refused;
        // "Fusion" is used up as a value, after which checking goes on: a valid Qt option does not
        // let the arguments behind it through.
        QTest::newRow("unknown after a Qt option")
            << QStringList{u"-style"_qs, u"Fusion"_qs, u"--feed"_qs, u"x"_qs} << refused;
    }

    void readsOursAndLeavesQtsOwn() {
        QFETCH(QStringList, arguments);
        QFETCH(int, kind);
        QCOMPARE(int(readCommandLine(arguments).kind), kind);
    }

    // The program itself, with no display at all: help and version need none, and a refused
    // argument is told before one would be opened.
    void theProgramAnswersWithoutADisplay_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("output");
        QTest::addColumn<QByteArray>("errorOutput");
        QTest::newRow("--help") << QStringList{u"--help"_qs} << 0 << QByteArray("Usage: tovrin") << QByteArray();
        // The expected version comes from the same settings::version() the test is built with, so
        // a new version number needs no change here.
        QTest::newRow("--version") << QStringList{u"--version"_qs} << 0
                                   << ("Tovrin RSS " + settings::version()).toUtf8() << QByteArray();
        QTest::newRow("unknown argument")
            << QStringList{u"--bogus"_qs} << 2 << QByteArray() << QByteArray("unknown argument \"--bogus\"");
        QTest::newRow("Qt option without a value")
            << QStringList{u"-style"_qs} << 2 << QByteArray() << QByteArray("\"-style\" needs a value");
    }

    // An answer that does not arrive is a failure the user is told of, never a silent success.
    void anAnswerThatCannotBeWrittenFails_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("closeOutput");
        QTest::addColumn<QByteArray>("errorOutput");
        // Every write to /dev/full fails with ENOSPC. As output may be buffered, the error can
        // surface as late as the flush, so the program has to check that as well before it reports
        // success.
        QTest::newRow("--version to a full device")
            << QStringList{u"--version"_qs} << false << QByteArray("cannot write: No space left on device");
        QTest::newRow("--help to a full device")
            << QStringList{u"--help"_qs} << false << QByteArray("cannot write: No space left on device");
        QTest::newRow("--version with standard output closed")
            << QStringList{u"--version"_qs} << true << QByteArray("cannot write: Bad file descriptor");
    }

    void anAnswerThatCannotBeWrittenFails() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, closeOutput);
        QFETCH(QByteArray, errorOutput);
        QProcess program;
        // The modifier runs in the child after QProcess has set up its channels and just before
        // the program is executed, so descriptor 1 really is closed when the program begins. Only
        // async-signal-safe calls such as close() may be made there.
        if (closeOutput)
            program.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            program.setStandardOutputFile(u"/dev/full"_qs);
        program.start(QStringLiteral(TOVRIN_PROGRAM), arguments);
        // This also returns false when the program could not be started, so a wrong TOVRIN_PROGRAM
        // fails here and not in the checks below.
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QByteArray err = program.readAllStandardError();
        // The newline fixes the whole first line, so a longer message would fail; further lines
        // after it are allowed.
        QVERIFY2(err.startsWith("tovrin: " + errorOutput + '\n'), err.constData());
    }

    void theProgramAnswersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, errorOutput);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // QT_QPA_PLATFORM goes as well: a test run that exports "offscreen" would otherwise let
        // the program open a GUI unnoticed.
        for (const QString& name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
            environment.remove(name);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOVRIN_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QByteArray out = program.readAllStandardOutput(), err = program.readAllStandardError();
        // An empty expectation demands silence on that stream, as a prefix check with an empty
        // string would accept anything. Standard output must begin with the text, while standard
        // error need only contain it.
        QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), out.constData());
        QVERIFY2(errorOutput.isEmpty() ? err.isEmpty() : err.contains(errorOutput), err.constData());
    }

    // Where no platform can open its display, one plain line says so instead of Qt's abort; where
    // one of those listed can, the program starts on it.
    void withoutADisplayTheProgramSaysSoPlainly_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QStringList>("environment"); // NAME=VALUE, or NAME alone to unset it
        QTest::addColumn<QByteArray>("reason");       // empty: the program starts
        // Rows that need a variable append their setting to this list. Settings are applied in
        // order, so "DISPLAY" is first removed and "DISPLAY=:4097" then sets it anew.
        const QStringList none{u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs, u"XDG_SESSION_TYPE"_qs};
        QTest::newRow("no display named") << QStringList() << none << QByteArray("DISPLAY is not set");
        QTest::newRow("an X display no server answers") << QStringList() << none + QStringList{u"DISPLAY=:4097"_qs}
                                                        << QByteArray("the X display \":4097\" cannot be reached");
        // DISPLAY stays unset in this row, so the name in the message can only have come from the
        // argument.
        QTest::newRow("-display names one no server answers")
            << QStringList{u"-display"_qs, u":4098"_qs} << none
            << QByteArray("the X display \":4098\" cannot be reached");
        QTest::newRow("a Wayland display no compositor answers")
            << QStringList()
            << none + QStringList{u"QT_QPA_PLATFORM=wayland"_qs, u"WAYLAND_DISPLAY={folder}/wayland-9"_qs}
            << QByteArray("the Wayland display \"{folder}/wayland-9\" cannot be reached");
        // With no platform named, the session type makes Wayland the first choice and X the
        // second; the message gives both reasons in the order they were tried, joined by "; ".
        QTest::newRow("a Wayland session falls back to X, and neither answers")
            << QStringList()
            << none + QStringList{u"XDG_SESSION_TYPE=wayland"_qs, u"WAYLAND_DISPLAY={folder}/wayland-9"_qs}
            << QByteArray("the Wayland display \"{folder}/wayland-9\" cannot be reached; DISPLAY is not set");
        QTest::newRow("a list falls back to a platform that needs no display")
            << QStringList()
            << none + QStringList{u"QT_QPA_PLATFORM=wayland;offscreen"_qs, u"WAYLAND_DISPLAY={folder}/wayland-9"_qs}
            << QByteArray();
    }

    void withoutADisplayTheProgramSaysSoPlainly() {
        QFETCH(QStringList, arguments);
        QFETCH(QStringList, environment);
        QFETCH(QByteArray, reason);
        // Starts out empty, so no "wayland-9" socket exists at the path the rows name. It is
        // declared before the process and therefore outlives it.
        QTemporaryDir folder;
        QProcessEnvironment variables = QProcessEnvironment::systemEnvironment();
        // A Wayland client looks for its default socket in this folder, so pointing it at the
        // empty one keeps the child away from the compositor of the session the tests run in.
        variables.insert(u"XDG_RUNTIME_DIR"_qs, folder.path());
        // Every request fails at once: nothing listens on port 1 of the loopback.
        variables.insert(u"http_proxy"_qs, u"http://127.0.0.1:1"_qs);
        // A copy, since the placeholder is replaced in place.
        for (QString setting : environment) {
            setting.replace(u"{folder}"_qs, folder.path());
            if (setting.contains(u'='))
                variables.insert(setting.section(u'=', 0, 0), setting.section(u'=', 1));
            else
                variables.remove(setting);
        }
        reason.replace("{folder}", folder.path().toLocal8Bit());
        QProcess program;
        program.setProcessEnvironment(variables);
        program.start(QStringLiteral(TOVRIN_PROGRAM), arguments);
        if (reason.isEmpty()) {
            // Here the timeout is the expected result: a program still running after three seconds
            // has got past opening its display. It would not end by itself, hence the kill and the
            // wait for it to be gone.
            QVERIFY2(!program.waitForFinished(3000), program.readAllStandardError().constData());
            program.kill();
            program.waitForFinished();
            return;
        }
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        // The whole of standard error is compared, so any additional line, such as one from Qt's
        // platform loading, fails the test.
        QCOMPARE(program.readAllStandardError(), "tovrin: no display could be opened: " + reason + '\n');
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
