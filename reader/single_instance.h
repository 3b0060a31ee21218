#pragma once

#include <QObject>
#include <QString>

class QLocalServer;

// The socket's file name for one user, display and feed: two builds for two blogs, or one build on
// two displays, get two names. The display and the feed address go in as a digest, so that a long
// feed address cannot make the name too long for a socket.
QString instanceSocketName(const QString& user, const QString& display, const QString& feedAddress);

// One running program per socket: the first start listens on a local socket in the user's runtime
// folder; a later start asks it to show its window and then ends.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // `socketPath` is the socket's full path.
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    // True when a running instance took the request to show its window: this start should end.
    // False when this instance now answers later starts; a socket left by a killed instance is taken
    // over. When the socket cannot be made at all, false too: the program runs, only unguarded.
    bool askRunningInstanceOrListen();
    // Whether this instance answers later starts.
    bool isListening() const;

Q_SIGNALS:
    // A later start asked for the window.
    void showRequested();

private:
    bool askRunningInstance();
    void listen();
    void answer();

    QString socketPath_;
    QLocalServer* server_ = nullptr;
};
