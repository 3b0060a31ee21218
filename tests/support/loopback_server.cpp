/*
 * Runs a Python HTTP server as a child process and lets the test script it. start() learns the
 * port from a "PORT" line on the child's standard output; after that, setRoute(), requests() and
 * reset() each send one plain HTTP request to a path under /_control/ on that same port. Routes
 * and logged requests travel as JSON, with bodies in base64 so that arbitrary bytes survive.
 */
#include "tests/support/loopback_server.h"

#include "tests/support/test_paths.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpSocket>
#include <QUrl>

namespace {

// Each header becomes a [name, value] pair in an array, not an object key, so order and repeated
// names are kept. Latin-1 maps every byte to one character and back.
QJsonArray headersToJson(const QList<QPair<QByteArray, QByteArray>>& headers) {
    QJsonArray array;
    for (const auto& [name, value] : headers)
        array.append(QJsonArray{QString::fromLatin1(name), QString::fromLatin1(value)});
    return array;
}

} // namespace

QByteArray LoopbackRequest::header(const QByteArray& name) const {
    for (const auto& [key, value] : headers)
        if (key.compare(name, Qt::CaseInsensitive) == 0)
            return value;
    // A missing header and one with an empty value both look empty to the caller.
    return {};
}

LoopbackServer::LoopbackServer() = default;

LoopbackServer::~LoopbackServer() {
    if (process_.state() != QProcess::NotRunning) {
        // End of input on the child's standard input is the first signal to stop; kill() follows
        // only when 3 seconds pass without an exit.
        process_.closeWriteChannel();
        if (!process_.waitForFinished(3000))
            process_.kill();
        process_.waitForFinished(3000);
    }
}

bool LoopbackServer::start(const QString& tlsCertificate, const QString& tlsKey) {
    QStringList arguments{test_paths::supportFile(QStringLiteral("loopback_server.py"))};
    if (!tlsCertificate.isEmpty())
        arguments << QStringLiteral("--tls") << tlsCertificate << tlsKey;
    process_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    process_.start(test_paths::python(), arguments);
    if (!process_.waitForStarted(30000))
        return false;
    // The announcement may arrive in pieces (an unbuffered interpreter writes each word): read whole lines only.
    while (process_.canReadLine() || process_.waitForReadyRead(30000)) {
        // A partial line stays buffered until more arrives. The loop condition tests for a
        // buffered line first, because waiting for new data could block while a complete line is
        // already there.
        if (!process_.canReadLine())
            continue;
        const QByteArray line = process_.readLine().trimmed();
        if (line.startsWith("PORT ")) {
            // "PORT 40123" gives 40123; lines without the prefix are skipped.
            port_ = quint16(line.mid(5).toUInt());
            return true;
        }
    }
    qWarning("loopback server did not start");
    return false;
}

QString LoopbackServer::url(const QString& path) const {
    return QStringLiteral("http://") + hostAndPath(path);
}

QString LoopbackServer::hostAndPath(const QString& path) const {
    return QStringLiteral("127.0.0.1:%1%2").arg(port_).arg(path);
}

QByteArray LoopbackServer::control(const QByteArray& method, const QByteArray& target, const QByteArray& body) {
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), port_);
    if (!socket.waitForConnected(5000))
        return {};
    socket.write(method + ' ' + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: " +
                 QByteArray::number(body.size()) + "\r\n\r\n" + body);
    QByteArray response;
    // The wait can fail because the server has closed the connection while bytes are still
    // buffered, so those are tested for too.
    while (socket.waitForReadyRead(5000) || socket.bytesAvailable())
        response += socket.readAll();
    response += socket.readAll();
    const qsizetype split = response.indexOf("\r\n\r\n");
    return split < 0 ? QByteArray() : response.mid(split + 4);
}

void LoopbackServer::setRoute(const QString& path, const LoopbackRoute& route) {
    const QJsonObject json{{QStringLiteral("status"), route.status},
                           {QStringLiteral("reason"), QString::fromLatin1(route.reason)},
                           {QStringLiteral("headers"), headersToJson(route.headers)},
                           {QStringLiteral("body_b64"), QString::fromLatin1(route.body.toBase64())},
                           {QStringLiteral("delay_ms"), route.delayMs},
                           {QStringLiteral("drip_ms"), route.dripMs},
                           {QStringLiteral("honor_conditional"), route.honorConditional}};
    QJsonObject sent = json;
    // With no reason given the key is left out entirely, so the script can tell that from an empty
    // text.
    if (route.reason.isEmpty())
        sent.remove(QStringLiteral("reason"));
    // The path is encoded whole to stay a single query value: "/feed?a=1" is sent as
    // "%2Ffeed%3Fa%3D1".
    control("PUT", "/_control/route?path=" + QUrl::toPercentEncoding(path),
            QJsonDocument(sent).toJson(QJsonDocument::Compact));
}

QList<LoopbackRequest> LoopbackServer::requests() {
    QList<LoopbackRequest> requests;
    // A failed control call yields an empty array, so it looks the same as a server that received
    // no requests.
    const QJsonArray log = QJsonDocument::fromJson(control("GET", "/_control/log", {})).array();
    for (const QJsonValue& value : log) {
        const QJsonObject entry = value.toObject();
        LoopbackRequest request;
        request.method = entry.value(QStringLiteral("method")).toString().toLatin1();
        request.target = entry.value(QStringLiteral("target")).toString().toLatin1();
        for (const QJsonValue& header : entry.value(QStringLiteral("headers")).toArray())
            request.headers.append({header[0].toString().toLatin1(), header[1].toString().toLatin1()});
        request.body = QByteArray::fromBase64(entry.value(QStringLiteral("body_b64")).toString().toLatin1());
        requests.append(request);
    }
    return requests;
}

void LoopbackServer::reset() {
    control("POST", "/_control/reset", {});
}
