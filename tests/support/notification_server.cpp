/*
 * Gives a test its own D-Bus session bus and a notification service to put on it.
 * PrivateSessionBus does all its work in the constructor: it writes a configuration, launches
 * dbus-daemon and reads the bus address from its output. NotificationServer answers calls on the
 * connection given to registerOn(), keeps them in received and lets the test send the signals that
 * a user's click would cause.
 */
#include "tests/support/notification_server.h"

#include <QDir>
#include <QFile>

namespace {

// A session bus that starts no services: a notification daemon installed on the machine must not
// answer in place of the test's own server.
const char* busConfig = R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:dir=%1</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

} // namespace

PrivateSessionBus::PrivateSessionBus() {
    const QString config = folder_.filePath(QStringLiteral("bus.conf"));
    QFile file(config);
    if (!file.open(QIODevice::WriteOnly)) {
        reason_ = QStringLiteral("cannot write the bus configuration");
        return;
    }
    file.write(QString::fromLatin1(busConfig).arg(folder_.path()).toUtf8());
    // Closing writes out the buffered text, which must be on disk before the daemon reads it.
    file.close();
    daemon_.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // With --nofork the daemon stays our direct child, so the destructor can stop it through
    // daemon_.
    daemon_.start(QStringLiteral("dbus-daemon"), {QStringLiteral("--nofork"), QStringLiteral("--print-address"),
                                                  QStringLiteral("--config-file"), config});
    if (!daemon_.waitForStarted(10000)) {
        reason_ = QStringLiteral("dbus-daemon does not start: ") + daemon_.errorString();
        return;
    }
    // Waits for a whole line, since the address may arrive in pieces; ends too when the daemon
    // exits or is silent for 10 seconds.
    while (!daemon_.canReadLine() && daemon_.waitForReadyRead(10000)) {
    }
    address_ = QString::fromUtf8(daemon_.readLine()).trimmed();
    if (address_.isEmpty())
        reason_ = QStringLiteral("dbus-daemon printed no address");
}

PrivateSessionBus::~PrivateSessionBus() {
    if (daemon_.state() != QProcess::NotRunning) {
        daemon_.terminate();
        if (!daemon_.waitForFinished(5000)) {
            daemon_.kill();
            daemon_.waitForFinished();
        }
    }
}

QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(address_, name);
}

NotificationServer::NotificationServer(QStringList capabilities, QObject* parent)
    : QObject(parent)
    , capabilities_(std::move(capabilities)) {}

bool NotificationServer::registerOn(QDBusConnection connection) {
    // The object is registered before the name, so a client that sees the name finds the object in
    // place. If the first step fails, the name is not requested.
    return connection.registerObject(QStringLiteral("/org/freedesktop/Notifications"), this,
                                     QDBusConnection::ExportScriptableSlots |
                                         QDBusConnection::ExportScriptableSignals) &&
           connection.registerService(QStringLiteral("org.freedesktop.Notifications"));
}

void NotificationServer::invoke(uint id, const QString& action) {
    // The action goes out before the closing, while a client can still be expected to know the id.
    Q_EMIT ActionInvoked(id, action);
    // Servers close a notification whose action was invoked; reason 2 is "dismissed by the user".
    Q_EMIT NotificationClosed(id, 2);
}

QStringList NotificationServer::GetCapabilities() {
    return capabilities_;
}

uint NotificationServer::Notify(const QString& app_name, uint replaces_id, const QString& app_icon,
                                const QString& summary, const QString& body, const QStringList& actions,
                                const QVariantMap& hints, int expire_timeout) {
    // New notifications count up from 1, as 0 means "replaces nothing". After ids 1 and 2, a call
    // replacing 1 returns 1 and leaves the counter at 2.
    const uint id = replaces_id != 0 ? replaces_id : ++lastId_;
    received.append({app_name, replaces_id, app_icon, summary, body, actions, hints, expire_timeout, id});
    // Runs before the reply is sent, so signals emitted from the callback leave ahead of the id.
    if (onNotify)
        onNotify(received.last());
    return id;
}

void NotificationServer::CloseNotification(uint id) {
    // Reason 3 is "closed by a call to CloseNotification"; it is sent for any id, known or not.
    Q_EMIT NotificationClosed(id, 3);
}

QString NotificationServer::GetServerInformation(QString& vendor, QString& version, QString& spec_version) {
    vendor = QStringLiteral("Tovrin tests");
    version = QStringLiteral("1");
    spec_version = QStringLiteral("1.2");
    return QStringLiteral("tovrin-test-notifications");
}
