#pragma once

#include <QList>
#include <QObject>
#include <QString>

class QLocalServer;
class QLocalSocket;

// The socket's file name for one user, display and feed: two builds for two blogs, or one build on
// two displays, get two names. The display and the feed address go in as a digest, so that a long
// feed address cannot make the name too long for a socket.
QString instanceSocketName(const QString& user, const QString& display, const QString& feedAddress);

// One running program per socket: the first start listens on a local socket in the user's runtime
// folder; a later start asks it to show its window and waits for its answer.
class SingleInstance : public QObject {
    Q_OBJECT

public:
    // What a start found.
    enum class Start {
        // A running instance showed its window: this start should end.
        Shown,
        // A program holds the socket but gave no answer in time (stopped or hung): this start should
        // end and say so. The socket is left to it.
        NotAnswering,
        // This instance now answers later starts; a socket left by a killed instance was taken over.
        Listening,
        // The socket's folder is not private to the user, or the socket cannot be made: the program
        // runs on its own, unguarded; unguardedReason() says why.
        Unguarded,
    };
    // How long a start waits for the running instance to take its request and answer it.
    static constexpr int answerWaitMs = 2000;
    // The most connections the running instance keeps open at once; a new one ends the oldest.
    static constexpr int maxConnections = 8;

    // `socketPath` is the socket's full path.
    explicit SingleInstance(const QString& socketPath, QObject* parent = nullptr);
    ~SingleInstance() override;

    Start askRunningInstanceOrListen();
    // Whether this instance answers later starts.
    bool isListening() const;
    // Why the start was unguarded; empty otherwise.
    const QString& unguardedReason() const { return unguardedReason_; }
    // The connections from other programs open now.
    qsizetype openConnections() const { return connections_.size(); }

Q_SIGNALS:
    // A later start asked for the window.
    void showRequested();

private:
    enum class Ask { Shown, NoOne, NotAnswering };
    Ask askRunningInstance();
    void listen();
    void accept();
    void keep(QLocalSocket* socket);
    void answer(QLocalSocket* socket);

    QString socketPath_;
    QString unguardedReason_;
    QLocalServer* server_ = nullptr;
    // Oldest first.
    QList<QLocalSocket*> connections_;
};
