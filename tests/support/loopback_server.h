#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QProcess>
#include <QString>

// What the loopback server answers on one path.
struct LoopbackRoute {
    int status = 200;
    QByteArray body{};
    QList<QPair<QByteArray, QByteArray>> headers{};
    QByteArray reason{};
    int delayMs = 0;               // wait before the status line
    int dripMs = 0;                // spread the body over this long
    bool honorConditional = false; // 304 for a matching If-None-Match or If-Modified-Since
};

// One request the server received.
struct LoopbackRequest {
    QByteArray method;
    QByteArray target;
    QList<QPair<QByteArray, QByteArray>> headers;
    QByteArray body;
    // First value of a header, matched case-insensitively.
    QByteArray header(const QByteArray& name) const;
};

// An HTTP server on 127.0.0.1 in a child process, scripted by the test. It ends with this object.
class LoopbackServer {
public:
    LoopbackServer();
    ~LoopbackServer();

    // Starts the server; false (with a warning) when it does not come up. With a certificate and
    // its key (PEM files) it answers HTTPS instead, at "https://127.0.0.1:PORT", and cannot be scripted
    // (its control calls are plain HTTP): every path is "not found".
    bool start(const QString& tlsCertificate = {}, const QString& tlsKey = {});
    quint16 port() const { return port_; }
    // "http://127.0.0.1:PORT" followed by path.
    QString url(const QString& path) const;
    // "127.0.0.1:PORT" followed by path: an address without a scheme, as the branding record holds it.
    QString hostAndPath(const QString& path) const;

    void setRoute(const QString& path, const LoopbackRoute& route);
    QList<LoopbackRequest> requests();
    void reset();

private:
    QByteArray control(const QByteArray& method, const QByteArray& target, const QByteArray& body);

    QProcess process_;
    quint16 port_ = 0;
};
