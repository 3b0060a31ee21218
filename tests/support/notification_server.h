#pragma once

#include <QDBusConnection>
#include <QList>
#include <QObject>
#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>
#include <QVariantMap>

#include <functional>

// A session bus of the test's own: a dbus-daemon with no services to start, ended with the object.
class PrivateSessionBus {
public:
    PrivateSessionBus();
    ~PrivateSessionBus();
    // Empty when dbus-daemon could not start; reason() says why.
    QString address() const { return address_; }
    QString reason() const { return reason_; }
    // A new connection to this bus under `name`, as a second program would have.
    QDBusConnection connect(const QString& name) const;

private:
    QTemporaryDir folder_;
    QProcess daemon_;
    QString address_;
    QString reason_;
};

// One Notify call as the server received it.
struct ReceivedNotification {
    QString appName;
    uint replacesId = 0;
    QString appIcon;
    QString summary;
    QString body;
    QStringList actions;
    QVariantMap hints;
    int expireTimeout = 0;
    // The id the server answered with.
    uint id = 0;
};

// org.freedesktop.Notifications as a desktop's server offers it, recording each call instead of
// showing anything; invoke() plays the user's click.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationServer(QStringList capabilities = {QStringLiteral("actions"), QStringLiteral("body")},
                                QObject* parent = nullptr);
    // Takes the service's name on `connection`; false when another holds it.
    bool registerOn(QDBusConnection connection);
    // Emits ActionInvoked for the notification `id`, as a click on `action` does; then closes it.
    void invoke(uint id, const QString& action);

    QList<ReceivedNotification> received;
    // Runs after each Notify call is recorded.
    std::function<void(const ReceivedNotification&)> onNotify;

public Q_SLOTS:
    Q_SCRIPTABLE QStringList GetCapabilities();
    Q_SCRIPTABLE uint Notify(const QString& app_name, uint replaces_id, const QString& app_icon, const QString& summary,
                             const QString& body, const QStringList& actions, const QVariantMap& hints,
                             int expire_timeout);
    Q_SCRIPTABLE void CloseNotification(uint id);
    Q_SCRIPTABLE QString GetServerInformation(QString& vendor, QString& version, QString& spec_version);

Q_SIGNALS:
    Q_SCRIPTABLE void ActionInvoked(uint id, const QString& action_key);
    Q_SCRIPTABLE void NotificationClosed(uint id, uint reason);

private:
    QStringList capabilities_;
    uint lastId_ = 0;
};
