#include "reader/single_instance.h"

#include <QElapsedTimer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <cstring>

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// Leaves a socket file that no one listens on, as a killed instance does.
bool leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    const bool bound = ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

} // namespace

class SingleInstanceTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void namesDifferByUserDisplayAndFeed() {
        const QString base = instanceSocketName(u"1000"_qs, u"xcb/:0"_qs, u"blog.example/feed.xml"_qs);
        QCOMPARE(base, instanceSocketName(u"1000"_qs, u"xcb/:0"_qs, u"blog.example/feed.xml"_qs));
        QVERIFY(base != instanceSocketName(u"1001"_qs, u"xcb/:0"_qs, u"blog.example/feed.xml"_qs));
        QVERIFY(base != instanceSocketName(u"1000"_qs, u"xcb/:1"_qs, u"blog.example/feed.xml"_qs));
        QVERIFY(base != instanceSocketName(u"1000"_qs, u"xcb/:0"_qs, u"other.example/feed.xml"_qs));
        // The parts cannot be shifted into one another.
        QVERIFY(instanceSocketName(u"1"_qs, u"ab"_qs, u"c"_qs) != instanceSocketName(u"1"_qs, u"a"_qs, u"bc"_qs));
        const QString long_ = instanceSocketName(u"../x"_qs, u":0"_qs, QString(5000, u'f'));
        QVERIFY(long_.size() < 64);
        QVERIFY(!long_.contains(u'/'));
    }

    void aSecondStartAsksTheFirstToShowItsWindow() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"instance"_qs);
        SingleInstance first(path);
        QVERIFY(!first.askRunningInstanceOrListen());
        QVERIFY(first.isListening());
        QSignalSpy shown(&first, &SingleInstance::showRequested);

        SingleInstance second(path);
        QVERIFY(second.askRunningInstanceOrListen());
        QVERIFY(!second.isListening());
        QTRY_COMPARE(shown.count(), 1);
    }

    void aStaleSocketIsTakenOver() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"instance"_qs);
        QVERIFY(leaveStaleSocket(path));
        SingleInstance instance(path);
        QVERIFY(!instance.askRunningInstanceOrListen());
        QVERIFY(instance.isListening());
        QSignalSpy shown(&instance, &SingleInstance::showRequested);
        SingleInstance later(path);
        QVERIFY(later.askRunningInstanceOrListen());
        QTRY_COMPARE(shown.count(), 1);
    }

    void twoFeedsRunSideBySide() {
        QTemporaryDir folder;
        SingleInstance one(folder.filePath(instanceSocketName(u"1"_qs, u":0"_qs, u"one.example/feed"_qs)));
        SingleInstance two(folder.filePath(instanceSocketName(u"1"_qs, u":0"_qs, u"two.example/feed"_qs)));
        QVERIFY(!one.askRunningInstanceOrListen());
        QVERIFY(!two.askRunningInstanceOrListen());
        QVERIFY(one.isListening() && two.isListening());
    }

    void aClientThatSendsSomethingElseShowsNothing() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"instance"_qs);
        SingleInstance instance(path);
        QVERIFY(!instance.askRunningInstanceOrListen());
        QSignalSpy shown(&instance, &SingleInstance::showRequested);
        QLocalSocket client;
        client.connectToServer(path);
        QVERIFY(client.waitForConnected(1000));
        client.write(QByteArray(4096, 'x'));
        QTRY_COMPARE(client.state(), QLocalSocket::UnconnectedState);
        QCOMPARE(shown.count(), 0);
    }

    // The real program: a second start ends at once with status 0, and after a kill -9 of the first,
    // a new start runs and answers later starts in its turn.
    void theProgramRunsOncePerUserDisplayAndFeed() {
        QTemporaryDir runtime;
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        // Every request fails at once: nothing listens on port 1 of the loopback.
        environment.insert(u"http_proxy"_qs, u"http://127.0.0.1:1"_qs);
        const auto start = [&](QProcess& program) {
            program.setProcessEnvironment(environment);
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            program.start(QStringLiteral(TOVRIN_PROGRAM), QStringList());
            return program.waitForStarted();
        };
        const auto socketShows = [&] { return !QDir(runtime.path()).entryList(QDir::System).isEmpty(); };

        QProcess first;
        QVERIFY(start(first));
        QTRY_VERIFY_WITH_TIMEOUT(socketShows(), 30000);
        QProcess second;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(start(second));
        QVERIFY(second.waitForFinished(5000));
        QVERIFY2(clock.elapsed() < 1000, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(first.state(), QProcess::Running);

        ::kill(pid_t(first.processId()), SIGKILL);
        QVERIFY(first.waitForFinished(5000));
        QProcess after;
        QVERIFY(start(after));
        QVERIFY(!after.waitForFinished(2000));
        QProcess third;
        QVERIFY(start(third));
        QVERIFY(third.waitForFinished(5000));
        QCOMPARE(third.exitCode(), 0);
        after.kill();
        after.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
