#include "reader/branding.h"
#include "reader/single_instance.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocalServer>
#include <QLocalSocket>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <csignal>
#include <cstring>
#include <memory>

#include <fcntl.h>
#include <pwd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using Start = SingleInstance::Start;

namespace {

sockaddr_un socketAddress(const QString& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray name = QFile::encodeName(path);
    std::memcpy(address.sun_path, name.constData(), size_t(name.size()));
    return address;
}

// Leaves a socket file that no one listens on, as a killed instance does.
bool leaveStaleSocket(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    const sockaddr_un address = socketAddress(path);
    const bool bound = ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(fd);
    return bound && QFileInfo::exists(path);
}

// A socket that listens and never takes a connection, as a stopped or hung instance's does; with
// a backlog of 0 its queue is full after one connection.
struct SilentListener {
    explicit SilentListener(const QString& path, int backlog = 16) {
        const sockaddr_un address = socketAddress(path);
        listening =
            ::bind(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 && ::listen(fd, backlog) == 0;
    }
    ~SilentListener() { ::close(fd); }
    int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    bool listening = false;
};

// Opens a connection and keeps it; -1 when the connect did not complete at once.
int connectAndHold(const QString& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_NONBLOCK, 0);
    const sockaddr_un address = socketAddress(path);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Whether the other end has closed the connection.
bool closedByPeer(int fd) {
    char byte = 0;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) == 0;
}

ino_t inodeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_ino : 0;
}

int openFilesOf(qint64 pid) {
    return int(QDir(QStringLiteral("/proc/%1/fd").arg(pid))
                   .entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)
                   .size());
}

// The running instance, on a thread of its own as it would be in its own process: a start on the
// test's thread waits for its answer while it answers.
class RunningElsewhere {
public:
    explicit RunningElsewhere(const QString& path)
        : instance_(new SingleInstance(path)) {
        instance_->moveToThread(&thread_);
        QObject::connect(instance_, &SingleInstance::showRequested, instance_, [this] { ++shown; });
        thread_.start();
        QMetaObject::invokeMethod(
            instance_, [this] { start = instance_->askRunningInstanceOrListen(); }, Qt::BlockingQueuedConnection);
    }
    ~RunningElsewhere() {
        QMetaObject::invokeMethod(
            instance_, [this] { delete instance_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }

    std::atomic<int> shown = 0;
    Start start = Start::Unguarded;

private:
    QThread thread_;
    SingleInstance* instance_;
};

// The real program, with its own runtime folder and requests that fail at once.
struct Program {
    Program() {
        QFile::setPermissions(runtime.path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        environment.insert(u"XDG_RUNTIME_DIR"_qs, runtime.path());
        environment.insert(u"QT_QPA_PLATFORM"_qs, u"offscreen"_qs);
        // Every request fails at once: nothing listens on port 1 of the loopback.
        environment.insert(u"http_proxy"_qs, u"http://127.0.0.1:1"_qs);
    }
    bool start(QProcess& program) const {
        program.setProcessEnvironment(environment);
        program.start(QStringLiteral(TOVRIN_PROGRAM), QStringList());
        return program.waitForStarted();
    }
    // The socket of the instance, once it listens; empty before.
    QString socketPath() const {
        const QStringList sockets = QDir(runtime.path()).entryList(QDir::System);
        return sockets.isEmpty() ? QString() : QDir(runtime.path()).filePath(sockets.first());
    }

    QTemporaryDir runtime;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
};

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
        RunningElsewhere first(path);
        QCOMPARE(first.start, Start::Listening);

        SingleInstance second(path);
        QCOMPARE(second.askRunningInstanceOrListen(), Start::Shown);
        QVERIFY(!second.isListening());
        QTRY_COMPARE(first.shown.load(), 1);
    }

    void aStaleSocketIsTakenOver() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"instance"_qs);
        QVERIFY(leaveStaleSocket(path));
        RunningElsewhere instance(path);
        QCOMPARE(instance.start, Start::Listening);
        SingleInstance later(path);
        QCOMPARE(later.askRunningInstanceOrListen(), Start::Shown);
        QTRY_COMPARE(instance.shown.load(), 1);
    }

    // A socket that takes the connection but gives no answer belongs to a program that runs: it is
    // neither taken for this start's answer nor replaced.
    void aSocketThatGivesNoAnswerIsNeverReplaced_data() {
        QTest::addColumn<int>("backlog");
        QTest::newRow("takes the request, never answers") << 16;
        QTest::newRow("its queue of connections is full") << 0;
    }
    void aSocketThatGivesNoAnswerIsNeverReplaced() {
        QFETCH(int, backlog);
        QTemporaryDir folder;
        const QString path = folder.filePath(u"instance"_qs);
        SilentListener listener(path, backlog);
        QVERIFY(listener.listening);
        const int queued = backlog == 0 ? connectAndHold(path) : -1;
        const ino_t before = inodeOf(path);
        SingleInstance start(path);
        QElapsedTimer clock;
        clock.start();
        QCOMPARE(start.askRunningInstanceOrListen(), Start::NotAnswering);
        QVERIFY2(clock.elapsed() < SingleInstance::answerWaitMs + 2000, qPrintable(QString::number(clock.elapsed())));
        QVERIFY(!start.isListening());
        QCOMPARE(inodeOf(path), before);
        if (queued >= 0)
            ::close(queued);
    }

    // A folder that others may write in, or that another user made, could hold anyone's socket.
    void aFolderThatIsNotTheUsersOwnIsNeverUsed_data() {
        QTest::addColumn<QString>("kind");
        QTest::newRow("open to the group and others") << "0755";
        QTest::newRow("writable by all") << "0777";
        QTest::newRow("a link to a private folder") << "link";
        QTest::newRow("made by another user") << "other user";
        QTest::newRow("no folder at all") << "relative";
    }
    void aFolderThatIsNotTheUsersOwnIsNeverUsed() {
        QFETCH(QString, kind);
        QTemporaryDir base;
        QString folder = base.filePath(u"runtime"_qs);
        QVERIFY(QDir().mkdir(folder));
        const uint mode = kind == u"0755" || kind == u"0777" ? kind.toUInt(nullptr, 8) : 0700;
        QVERIFY(::chmod(qPrintable(folder), mode) == 0);
        if (kind == u"link") {
            QVERIFY(QFile::link(folder, base.filePath(u"link"_qs)));
            folder = base.filePath(u"link"_qs);
        }
        if (kind == u"other user" && (::geteuid() != 0 || ::chown(qPrintable(folder), 65534, 65534) != 0))
            QSKIP("needs root to give a folder to another user");
        const QString path = kind == u"relative" ? u"tovrin-instance"_qs : QDir(folder).filePath(u"instance"_qs);
        QLocalServer impostor;
        if (kind != u"relative")
            QVERIFY(impostor.listen(path));

        SingleInstance start(path);
        QCOMPARE(start.askRunningInstanceOrListen(), Start::Unguarded);
        QVERIFY(!start.isListening());
        QVERIFY(!start.unguardedReason().isEmpty());
        QVERIFY(!impostor.waitForNewConnection(100));
        QVERIFY(!QFileInfo::exists(QDir::temp().filePath(u"tovrin-instance"_qs)));
    }

    void twoFeedsRunSideBySide() {
        QTemporaryDir folder;
        SingleInstance one(folder.filePath(instanceSocketName(u"1"_qs, u":0"_qs, u"one.example/feed"_qs)));
        SingleInstance two(folder.filePath(instanceSocketName(u"1"_qs, u":0"_qs, u"two.example/feed"_qs)));
        QCOMPARE(one.askRunningInstanceOrListen(), Start::Listening);
        QCOMPARE(two.askRunningInstanceOrListen(), Start::Listening);
        QVERIFY(one.isListening() && two.isListening());
    }

    void aClientThatSendsSomethingElseShowsNothing() {
        QTemporaryDir folder;
        const QString path = folder.filePath(u"instance"_qs);
        SingleInstance instance(path);
        QCOMPARE(instance.askRunningInstanceOrListen(), Start::Listening);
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
        const Program setup;
        const auto start = [&](QProcess& program) {
            program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            return setup.start(program);
        };
        const auto socketShows = [&] { return !setup.socketPath().isEmpty(); };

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

    // A stopped instance takes the connection but cannot answer: the start says so and fails,
    // and the socket stays the stopped one's.
    void aStartTellsThatTheRunningProgramDoesNotAnswer() {
        const Program setup;
        QProcess first;
        QVERIFY(setup.start(first));
        QTRY_VERIFY_WITH_TIMEOUT(!setup.socketPath().isEmpty(), 30000);
        const QString socket = setup.socketPath();
        const ino_t before = inodeOf(socket);
        ::kill(pid_t(first.processId()), SIGSTOP);

        QProcess second;
        QElapsedTimer clock;
        clock.start();
        QVERIFY(setup.start(second));
        QVERIFY(second.waitForFinished(15000));
        QVERIFY2(clock.elapsed() >= SingleInstance::answerWaitMs - 100, qPrintable(QString::number(clock.elapsed())));
        QCOMPARE(second.exitCode(), 1);
        QVERIFY(second.readAllStandardError().contains("does not answer"));
        QCOMPARE(inodeOf(socket), before);

        ::kill(pid_t(first.processId()), SIGCONT);
        QProcess third;
        QVERIFY(setup.start(third));
        QVERIFY(third.waitForFinished(15000));
        QCOMPARE(third.exitCode(), 0);
        first.kill();
        first.waitForFinished();
    }

    // Another program opens connections and holds them: the instance keeps only a few, ends them
    // when idle, keeps its socket and still answers a start.
    void heldConnectionsAreBoundedAndAStartStillFindsTheInstance() {
        const Program setup;
        QProcess first;
        QVERIFY(setup.start(first));
        QTRY_VERIFY_WITH_TIMEOUT(!setup.socketPath().isEmpty(), 30000);
        const QString socket = setup.socketPath();
        const ino_t before = inodeOf(socket);
        QTest::qWait(500);
        const int openBefore = openFilesOf(first.processId());

        QList<int> held;
        int mostOpen = 0;
        for (int i = 0; i < 300; ++i) {
            if (const int fd = connectAndHold(socket); fd >= 0)
                held << fd;
            if (i % 10 == 0)
                mostOpen = std::max(mostOpen, openFilesOf(first.processId()));
        }
        QTest::qWait(200);
        mostOpen = std::max(mostOpen, openFilesOf(first.processId()));
        QVERIFY2(held.size() > SingleInstance::maxConnections, qPrintable(QString::number(held.size())));
        QVERIFY2(mostOpen <= openBefore + SingleInstance::maxConnections + 4,
                 qPrintable(QStringLiteral("%1 open before, %2 at most").arg(openBefore).arg(mostOpen)));

        QProcess second;
        QVERIFY(setup.start(second));
        QVERIFY(second.waitForFinished(15000));
        QCOMPARE(second.exitCode(), 0);
        QCOMPARE(inodeOf(socket), before);
        QCOMPARE(first.state(), QProcess::Running);
        QTRY_VERIFY_WITH_TIMEOUT(std::all_of(held.begin(), held.end(), closedByPeer),
                                 SingleInstance::answerWaitMs + 3000);
        for (const int fd : held)
            ::close(fd);
        first.kill();
        first.waitForFinished();
    }

    // Without XDG_RUNTIME_DIR, Qt names a folder in the temporary folder; made beforehand by another
    // user, with a socket listening there, it is not ours to ask: the program runs on its own.
    void aRuntimeFolderMadeByAnotherUserIsNotAsked() {
        if (::geteuid() != 0)
            QSKIP("needs root to make a folder as another user");
        QTemporaryDir temporary;
        QVERIFY(::chmod(qPrintable(temporary.path()), 0755) == 0);
        const QString runtime =
            QDir(temporary.path()).filePath(u"runtime-"_qs + QFile::decodeName(::getpwuid(::geteuid())->pw_name));
        QVERIFY(QDir().mkdir(runtime) && ::chown(qPrintable(runtime), 65534, 65534) == 0 &&
                ::chmod(qPrintable(runtime), 0700) == 0);
        QFile branding(u":/CUSTOM/101"_qs);
        QVERIFY(branding.open(QIODevice::ReadOnly));
        const QString name =
            instanceSocketName(QString::number(::getuid()), u"offscreen/"_qs,
                               parseBrandingRecord(branding.readAll()).feedAddress.value_or(QString()));
        // The other user's listeners, where the program would look: in that folder, and by the bare
        // name in the temporary folder itself.
        QLocalServer inTheirFolder, byTheBareName;
        QVERIFY(inTheirFolder.listen(QDir(runtime).filePath(name)));
        QVERIFY(byTheBareName.listen(QDir(temporary.path()).filePath(name)));

        Program setup;
        setup.environment.remove(u"XDG_RUNTIME_DIR"_qs);
        setup.environment.remove(u"DISPLAY"_qs);
        setup.environment.insert(u"TMPDIR"_qs, temporary.path());
        QProcess program;
        QVERIFY(setup.start(program));
        QVERIFY(!program.waitForFinished(3000));
        QVERIFY(!inTheirFolder.waitForNewConnection(0) && !byTheBareName.waitForNewConnection(0));
        QVERIFY(program.readAllStandardError().contains("starting on its own"));
        program.kill();
        program.waitForFinished();
    }
};

QTEST_GUILESS_MAIN(SingleInstanceTest)
#include "tst_single_instance.moc"
