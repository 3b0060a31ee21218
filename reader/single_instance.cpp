#include "reader/single_instance.h"

#include <QCryptographicHash>
#include <QDeadlineTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
const QByteArray shownAnswer = QByteArrayLiteral("shown\n");

// Why the folder must not hold the socket, or nothing when it is the user's own with mode 0700. In
// a folder that others can write or that another user made, a program of theirs could stand in for
// the running instance, take the request, and keep this start from ever opening its window.
std::optional<QString> sharedFolderReason(const QString& folder) {
    struct stat status {};
    if (::lstat(QFile::encodeName(folder).constData(), &status) != 0)
        return QStringLiteral("the runtime folder \"%1\" does not exist").arg(folder);
    if (!S_ISDIR(status.st_mode) || status.st_uid != ::geteuid() || (status.st_mode & 07777) != 0700)
        return QStringLiteral("the runtime folder \"%1\" is not the user's own with mode 0700").arg(folder);
    return std::nullopt;
}

} // namespace

QString instanceSocketName(const QString& user, const QString& display, const QString& feedAddress) {
    QCryptographicHash digest(QCryptographicHash::Sha256);
    digest.addData(display.toUtf8());
    digest.addData(QByteArrayView("\0", 1));
    digest.addData(feedAddress.toUtf8());
    QString safeUser = user.left(32);
    for (QChar& c : safeUser) {
        if (!c.isLetterOrNumber() && c != u'_' && c != u'-')
            c = u'_';
    }
    return QStringLiteral("tovrin-%1-%2").arg(safeUser, QString::fromLatin1(digest.result().toHex().left(24)));
}

SingleInstance::SingleInstance(const QString& socketPath, QObject* parent)
    : QObject(parent)
    , socketPath_(socketPath) {}

SingleInstance::~SingleInstance() = default;

SingleInstance::Start SingleInstance::askRunningInstanceOrListen() {
    if (!QFileInfo(socketPath_).isAbsolute()) {
        unguardedReason_ = QStringLiteral("there is no runtime folder for its socket");
        return Start::Unguarded;
    }
    if (const std::optional<QString> reason = sharedFolderReason(QFileInfo(socketPath_).absolutePath())) {
        unguardedReason_ = *reason;
        return Start::Unguarded;
    }
    // Two starts at the same moment must not both find no one and both listen: the lock makes the
    // ask-then-listen one step. A lock left by a killed process is taken over by QLockFile.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    lock.tryLock(2000);
    switch (askRunningInstance()) {
    case Ask::Shown:
        return Start::Shown;
    case Ask::NotAnswering:
        return Start::NotAnswering;
    case Ask::NoOne:
        break;
    }
    listen();
    if (isListening())
        return Start::Listening;
    unguardedReason_ = QStringLiteral("the socket \"%1\" cannot be made: %2").arg(socketPath_, server_->errorString());
    return Start::Unguarded;
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

SingleInstance::Ask SingleInstance::askRunningInstance() {
    const QDeadlineTimer deadline(answerWaitMs);
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(int(deadline.remainingTime()))) {
        // No file, or a file no one listens on (left by a killed instance): nobody runs. Any other
        // failure (a full queue of connections, a time-out) comes from a live socket, never replaced.
        const QLocalSocket::LocalSocketError error = socket.error();
        return error == QLocalSocket::ServerNotFoundError || error == QLocalSocket::ConnectionRefusedError
                   ? Ask::NoOne
                   : Ask::NotAnswering;
    }
    socket.write(showRequest);
    QByteArray answer;
    while (answer.size() < shownAnswer.size() && socket.waitForReadyRead(int(deadline.remainingTime())))
        answer += socket.read(shownAnswer.size() - answer.size());
    socket.abort();
    return answer == shownAnswer ? Ask::Shown : Ask::NotAnswering;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::accept);
    // No one answered and the connection was refused, so a socket file there is stale: a killed
    // instance could not remove it.
    QLocalServer::removeServer(socketPath_);
    server_->listen(socketPath_);
}

void SingleInstance::accept() {
    while (QLocalSocket* socket = server_->nextPendingConnection())
        keep(socket);
}

// Each connection lives at most answerWaitMs, and only maxConnections at once: a program that opens
// connections and holds them can neither use up this program's files nor crowd out a start.
void SingleInstance::keep(QLocalSocket* socket) {
    if (connections_.size() >= maxConnections) {
        QLocalSocket* oldest = connections_.takeFirst();
        oldest->abort();
        oldest->deleteLater();
    }
    connections_.append(socket);
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QObject::destroyed, this, [this, socket] { connections_.removeOne(socket); });
    QTimer::singleShot(answerWaitMs, socket, [socket] {
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] { answer(socket); });
}

void SingleInstance::answer(QLocalSocket* socket) {
    if (socket->bytesAvailable() < showRequest.size() && !socket->peek(showRequest.size()).contains('\n'))
        return;
    // Only the one short request is read; whatever else a client sends is dropped with it.
    const QByteArray request = socket->read(showRequest.size());
    if (request == showRequest) {
        socket->write(shownAnswer);
        Q_EMIT showRequested();
    }
    socket->disconnectFromServer();
}
