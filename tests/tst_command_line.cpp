#include "reader/command_line.h"
#include "common/settings.h"

#include <QProcess>
#include <QtTest>

#include <unistd.h>

class CommandLineTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsOursAndLeavesQtsOwn_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<int>("kind");
        const int start = int(CommandLine::Kind::Start), help = int(CommandLine::Kind::Help),
                  version = int(CommandLine::Kind::Version), refused = int(CommandLine::Kind::Refused);

        QTest::newRow("no arguments start") << QStringList() << start;
        QTest::newRow("--help") << QStringList{u"--help"_qs} << help;
        QTest::newRow("-h") << QStringList{u"-h"_qs} << help;
        QTest::newRow("--version") << QStringList{u"--version"_qs} << version;
        QTest::newRow("help wins over an unknown argument before it")
            << QStringList{u"--bogus"_qs, u"--help"_qs} << help;
        QTest::newRow("Qt option with its value") << QStringList{u"-platform"_qs, u"offscreen"_qs} << start;
        QTest::newRow("Qt option with two dashes") << QStringList{u"--style"_qs, u"Fusion"_qs} << start;
        QTest::newRow("Qt option with an attached value") << QStringList{u"-style=Fusion"_qs} << start;
        QTest::newRow("several Qt options") << QStringList{u"-display"_qs, u":3"_qs, u"-reverse"_qs} << start;
        QTest::newRow("a Qt option's value may look like an option")
            << QStringList{u"-qwindowtitle"_qs, u"--help-me"_qs} << start;

        QTest::newRow("unknown option") << QStringList{u"--bogus"_qs} << refused;
        QTest::newRow("a plain word") << QStringList{u"feed.xml"_qs} << refused;
        QTest::newRow("Qt option without its value") << QStringList{u"-platform"_qs} << refused;
        QTest::newRow("Qt flag given a value") << QStringList{u"-reverse=1"_qs} << refused;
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
        if (closeOutput)
            program.setChildProcessModifier([] { ::close(STDOUT_FILENO); });
        else
            program.setStandardOutputFile(u"/dev/full"_qs);
        program.start(QStringLiteral(TOVRIN_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), 1);
        const QByteArray err = program.readAllStandardError();
        QVERIFY2(err.startsWith("tovrin: " + errorOutput + '\n'), err.constData());
    }

    void theProgramAnswersWithoutADisplay() {
        QFETCH(QStringList, arguments);
        QFETCH(int, status);
        QFETCH(QByteArray, output);
        QFETCH(QByteArray, errorOutput);
        QProcess program;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        for (const QString& name : {u"DISPLAY"_qs, u"WAYLAND_DISPLAY"_qs, u"QT_QPA_PLATFORM"_qs})
            environment.remove(name);
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOVRIN_PROGRAM), arguments);
        QVERIFY(program.waitForFinished(30000));
        QCOMPARE(program.exitStatus(), QProcess::NormalExit);
        QCOMPARE(program.exitCode(), status);
        const QByteArray out = program.readAllStandardOutput(), err = program.readAllStandardError();
        QVERIFY2(output.isEmpty() ? out.isEmpty() : out.startsWith(output), out.constData());
        QVERIFY2(errorOutput.isEmpty() ? err.isEmpty() : err.contains(errorOutput), err.constData());
    }
};

QTEST_GUILESS_MAIN(CommandLineTest)
#include "tst_command_line.moc"
