#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

// One notification as the desktop's notification service takes it.
struct DesktopNotification {
    QString summary;
    QString body;
    // An icon name of the desktop's icon theme.
    QString iconName;
    // Action keys and their labels, in pairs; "default" is a click on the notification itself.
    QStringList actions;
    // The id of an earlier notification this one replaces; 0 for a new one.
    quint32 replacesId = 0;
};

// The desktop's notification service. Nothing here waits: every answer comes later through the
// callback given, on the window's thread, and no failure is reported but as a missing answer.
class DesktopNotifications {
public:
    virtual ~DesktopNotifications() = default;
    // The service's capabilities ("actions", "body-markup", ...); nullopt when no service answered.
    virtual void capabilities(std::function<void(std::optional<QStringList>)> done) = 0;
    // Shows a notification; `done` gets its id, or nullopt when no service answered.
    virtual void notify(const DesktopNotification& notification, std::function<void(std::optional<quint32>)> done) = 0;
    // Called with the notification's id and the action's key whenever the user invokes an action of
    // any notification on the desktop, not only of ours.
    virtual void setActionHandler(std::function<void(quint32 id, const QString& action)> handler) = 0;
    // Called with the id of every notification that closes.
    virtual void setClosedHandler(std::function<void(quint32 id)> handler) = 0;
};
