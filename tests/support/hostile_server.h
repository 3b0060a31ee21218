#pragma once

#include <QJsonObject>
#include <QProcess>
#include <QString>
#include <QTemporaryDir>

// The hostile server's script, by its path in the shared folder.
inline constexpr char hostileServerScript[] = "tools/hostile_server.py";

// The shared hostile HTTP server on 127.0.0.1 in a child process; it stops with this object.
class HostileServer {
public:
    HostileServer();
    ~HostileServer();

    // Starts the server, with a port whose connections never complete when withBlackhole; false
    // (with a warning) when it does not come up.
    bool start(bool withBlackhole = false);
    quint16 port() const { return port_; }
    // The port that never completes a connection; 0 unless started withBlackhole.
    quint16 blackholePort() const { return blackholePort_; }
    // "http://127.0.0.1:PORT" followed by path.
    QString url(const QString& path) const;
    // "127.0.0.1:PORT" followed by path: an address without a scheme.
    QString hostAndPath(const QString& path) const;

    // The server's counters: requests per path, most in flight at once, aborts, canary hits.
    QJsonObject stats();
    // The counters of one path (without its query), e.g. stats for "/lastmod".
    QJsonObject pathStats(const QString& path);
    // Forgets the counters.
    void resetStats();

private:
    QTemporaryDir scratch_;
    QProcess process_;
    quint16 port_ = 0;
    quint16 blackholePort_ = 0;
};
