/*
 * Sends each request as an asynchronous D-Bus call and hands the outcome to a callback as an
 * optional, so that a missing bus, an error and a timeout all look alike: nullopt. The service's
 * signals come another way: the constructor subscribes to them, and the two slots pass them to
 * whichever handler is set at that moment.
 */
#include "window/dbus_notifications.h"

#include "common/settings.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>

namespace {

const QString service = QStringLiteral("org.freedesktop.Notifications");
const QString path = QStringLiteral("/org/freedesktop/Notifications");
const QString interface = QStringLiteral("org.freedesktop.Notifications");
// A service that takes longer than this counts as absent, so that the tray's balloon comes in time.
constexpr int answerTimeoutMs = 5000;

// Calls `method` and hands its one value, or nothing after an error or the time limit, to `done`.
template <typename Value>
void callAsync(QDBusConnection& connection, QObject* context, const QString& method, const QVariantList& arguments,
               std::function<void(std::optional<Value>)> done) {
    // Here `done` runs before the function returns, while in the other case it runs later from the
    // event loop; a caller must have its state ready before it calls.
    if (!connection.isConnected()) {
        done(std::nullopt);
        return;
    }
    QDBusMessage call = QDBusMessage::createMethodCall(service, path, interface, method);
    call.setArguments(arguments);
    // As a child of `context` the watcher dies with it, so a call still under way then never
    // reaches `done`.
    auto* watcher = new QDBusPendingCallWatcher(connection.asyncCall(call, answerTimeoutMs), context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, context,
                     [done = std::move(done)](QDBusPendingCallWatcher* finished) {
                         // A reply whose type is not `Value` counts as an error too, and so ends
                         // as nullopt.
                         const QDBusPendingReply<Value> reply = *finished;
                         // The watcher is still emitting its signal here, so it may only be
                         // deleted once control is back in the event loop.
                         finished->deleteLater();
                         done(reply.isValid() ? std::optional<Value>(reply.value()) : std::nullopt);
                     });
}

} // namespace

DBusNotifications::DBusNotifications(const QDBusConnection& connection, QObject* parent)
    : QObject(parent)
    , connection_(connection) {
    connection_.connect(service, path, interface, QStringLiteral("ActionInvoked"), this,
                        SLOT(onActionInvoked(uint, QString)));
    connection_.connect(service, path, interface, QStringLiteral("NotificationClosed"), this,
                        SLOT(onNotificationClosed(uint, uint)));
}

void DBusNotifications::capabilities(std::function<void(std::optional<QStringList>)> done) {
    callAsync<QStringList>(connection_, this, QStringLiteral("GetCapabilities"), {}, std::move(done));
}

void DBusNotifications::notify(const DesktopNotification& notification,
                               std::function<void(std::optional<quint32>)> done) {
    // The desktop entry lets the service group our notifications and find the program's icon.
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tovrin")}};
    // The order and types of these values make up the signature of Notify, susssasa{sv}i, and must
    // stay as they are; the last, -1, leaves the time on screen to the service.
    const QVariantList arguments{settings::programTitle(),
                                 QVariant::fromValue(uint(notification.replacesId)),
                                 notification.iconName,
                                 notification.summary,
                                 notification.body,
                                 notification.actions,
                                 hints,
                                 -1};
    callAsync<uint>(connection_, this, QStringLiteral("Notify"), arguments,
                    [done = std::move(done)](std::optional<uint> id) {
                        done(id ? std::optional<quint32>(quint32(*id)) : std::nullopt);
                    });
}

void DBusNotifications::setActionHandler(std::function<void(quint32, const QString&)> handler) {
    actionHandler_ = std::move(handler);
}

void DBusNotifications::setClosedHandler(std::function<void(quint32)> handler) {
    closedHandler_ = std::move(handler);
}

void DBusNotifications::onActionInvoked(uint id, const QString& action) {
    // Signals can arrive before a handler is set, and calling an empty std::function throws.
    if (actionHandler_)
        actionHandler_(id, action);
}

// The reason for closing is dropped, so the handler can't tell an expired notification from a
// dismissed one.
void DBusNotifications::onNotificationClosed(uint id, uint) {
    if (closedHandler_)
        closedHandler_(id);
}
