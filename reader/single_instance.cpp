#include "reader/single_instance.h"

#include <QCryptographicHash>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>

namespace {

const QByteArray showRequest = QByteArrayLiteral("show\n");
// How long a start waits for the running instance; it answers from its event loop at once.
constexpr int answerWaitMs = 500;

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

bool SingleInstance::askRunningInstanceOrListen() {
    // Two starts at the same moment must not both find no one and both listen: the lock makes the
    // ask-then-listen one step. A lock left by a killed process is taken over by QLockFile.
    QLockFile lock(socketPath_ + QStringLiteral(".lock"));
    lock.tryLock(2000);
    if (askRunningInstance())
        return true;
    listen();
    return false;
}

bool SingleInstance::isListening() const {
    return server_ && server_->isListening();
}

bool SingleInstance::askRunningInstance() {
    QLocalSocket socket;
    socket.connectToServer(socketPath_);
    if (!socket.waitForConnected(answerWaitMs))
        return false;
    socket.write(showRequest);
    socket.waitForBytesWritten(answerWaitMs);
    socket.disconnectFromServer();
    return true;
}

void SingleInstance::listen() {
    server_ = new QLocalServer(this);
    server_->setSocketOptions(QLocalServer::UserAccessOption);
    connect(server_, &QLocalServer::newConnection, this, &SingleInstance::answer);
    // No one answered, so a socket file there is stale: a killed instance could not remove it.
    QLocalServer::removeServer(socketPath_);
    server_->listen(socketPath_);
}

void SingleInstance::answer() {
    while (QLocalSocket* socket = server_->nextPendingConnection()) {
        connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
        // A client that connects and sends nothing is not kept waiting for.
        QTimer::singleShot(answerWaitMs * 4, socket, &QLocalSocket::abort);
        connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
            // Only the one short request is read; whatever else a client sends is dropped with it.
            const QByteArray request = socket->read(showRequest.size());
            socket->disconnectFromServer();
            if (request == showRequest)
                Q_EMIT showRequested();
        });
    }
}
