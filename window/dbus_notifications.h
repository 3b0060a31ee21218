/*
 * Declares the D-Bus side of the notification interface: requests go out over one kept connection,
 * and the service's signals come back through two private slots to the stored handlers.
 */
#pragma once

#include "window/desktop_notifications.h"

#include <QDBusConnection>
#include <QObject>

// The notification service on the session bus: org.freedesktop.Notifications, called without waiting.
class DBusNotifications final : public QObject, public DesktopNotifications {
    Q_OBJECT

public:
    explicit DBusNotifications(const QDBusConnection& connection = QDBusConnection::sessionBus(),
                               QObject* parent = nullptr);

    void capabilities(std::function<void(std::optional<QStringList>)> done) override;
    void notify(const DesktopNotification& notification, std::function<void(std::optional<quint32>)> done) override;
    void setActionHandler(std::function<void(quint32 id, const QString& action)> handler) override;
    void setClosedHandler(std::function<void(quint32 id)> handler) override;

private Q_SLOTS:
    // Connected by name and parameter types in the constructor's SLOT() strings, so a change here
    // must be made there too; the compiler won't notice a mismatch.
    void onActionInvoked(uint id, const QString& action);
    void onNotificationClosed(uint id, uint reason);

private:
    QDBusConnection connection_;
    std::function<void(quint32, const QString&)> actionHandler_;
    std::function<void(quint32)> closedHandler_;
};
