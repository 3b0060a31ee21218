/*
 * Runs a Python HTTP server as a child process and talks to it over plain sockets. start() hands
 * the script a file path and polls that file until a port number appears in it; the addresses and
 * the counter calls build on that port, so they are useful only after start() has returned true.
 * The counters are read and reset by GET requests to the server's own /stats path.
 */
#include "tests/support/hostile_server.h"

#include "tests/support/test_paths.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QJsonDocument>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

namespace {

// A plain GET on a fresh connection, without the code under test.
QByteArray fetch(quint16 port, const QByteArray& target) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write("GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n");
    QByteArray response;
    // "Connection: close" lets the end of the connection mark the end of the response, so no
    // length is parsed. The loop also ends after 5 seconds without new data.
    while (socket.waitForReadyRead(5000))
        response += socket.readAll();
    response += socket.readAll();
    // The 4 skips the blank line itself: in "HTTP/1.1 200 OK\r\n\r\n{}" split is 15 and the body
    // starts at 19. Without a blank line the result is empty.
    const qsizetype split = response.indexOf("\r\n\r\n");
    return split < 0 ? QByteArray() : response.mid(split + 4);
}

// A port nobody listens on at this moment.
quint16 freePort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    // The probe closes as it goes out of scope, which releases the port for the script to use.
    return probe.serverPort();
}

} // namespace

HostileServer::HostileServer() = default;

HostileServer::~HostileServer() {
    if (process_.state() == QProcess::NotRunning)
        return;
    process_.terminate();
    if (!process_.waitForFinished(5000))
        process_.kill();
    // Collects the process after a kill; returns at once when it had already finished.
    process_.waitForFinished(3000);
}

bool HostileServer::start(bool withBlackhole) {
    const QString portFile = scratch_.filePath(QStringLiteral("port"));
    QStringList arguments{test_paths::sharedDir() + u'/' + QString::fromLatin1(hostileServerScript),
                          QStringLiteral("--port"),
                          QStringLiteral("0"),
                          QStringLiteral("--port-file"),
                          portFile,
                          QStringLiteral("--max-seconds"),
                          QStringLiteral("600"),
                          QStringLiteral("--max-requests"),
                          QStringLiteral("100000"),
                          QStringLiteral("--quiet")};
    if (withBlackhole) {
        blackholePort_ = freePort();
        arguments << QStringLiteral("--blackhole-port") << QString::number(blackholePort_);
    }
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.setStandardOutputFile(QProcess::nullDevice());
    process_.start(test_paths::python(), arguments);
    if (!process_.waitForStarted(10000)) {
        qWarning("hostile server did not start");
        return false;
    }
    const QDeadlineTimer deadline(20000);
    while (!deadline.hasExpired() && process_.state() == QProcess::Running) {
        QFile file(portFile);
        if (file.open(QIODevice::ReadOnly)) {
            // An empty or unfinished number reads as 0, so a file that exists before its content
            // does is simply polled again 20 ms later.
            port_ = quint16(file.readAll().trimmed().toUInt());
            if (port_ != 0)
                return true;
        }
        QThread::msleep(20);
    }
    qWarning("hostile server did not write its port");
    return false;
}

QString HostileServer::url(const QString& path) const {
    return QStringLiteral("http://") + hostAndPath(path);
}

QString HostileServer::hostAndPath(const QString& path) const {
    return QStringLiteral("127.0.0.1:%1%2").arg(port_).arg(path);
}

QJsonObject HostileServer::stats() {
    // A failed fetch gives an empty body, which parses to an empty object rather than an error.
    return QJsonDocument::fromJson(fetch(port_, "/stats")).object();
}

QJsonObject HostileServer::pathStats(const QString& path) {
    return stats().value(QStringLiteral("paths")).toObject().value(path).toObject();
}

void HostileServer::resetStats() {
    fetch(port_, "/stats?reset=1");
}
