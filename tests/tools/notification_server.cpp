// The tests' notification server as a program of its own, for the end-to-end test: it takes
// org.freedesktop.Notifications on the session bus that DBUS_SESSION_BUS_ADDRESS names, prints
// "ready", then one JSON line for each Notify call. A line "invoke ID ACTION" on its standard input
// emits ActionInvoked for notification ID, as a click does.
#include "tests/support/notification_server.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

namespace {

void print(const QByteArray& line) {
    std::fwrite(line.constData(), 1, size_t(line.size()), stdout);
    std::fputc('\n', stdout);
    std::fflush(stdout);
}

QByteArray jsonLine(const ReceivedNotification& notification) {
    const QJsonObject object{{QStringLiteral("id"), qint64(notification.id)},
                             {QStringLiteral("app_name"), notification.appName},
                             {QStringLiteral("replaces_id"), qint64(notification.replacesId)},
                             {QStringLiteral("app_icon"), notification.appIcon},
                             {QStringLiteral("summary"), notification.summary},
                             {QStringLiteral("body"), notification.body},
                             {QStringLiteral("actions"), QJsonArray::fromStringList(notification.actions)}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    NotificationServer server({QStringLiteral("actions"), QStringLiteral("body"), QStringLiteral("body-markup")});
    server.onNotify = [](const ReceivedNotification& notification) { print(jsonLine(notification)); };
    if (!server.registerOn(QDBusConnection::sessionBus())) {
        std::fputs("cannot take org.freedesktop.Notifications on the session bus\n", stderr);
        return 1;
    }
    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, [&server, &input] {
        char buffer[256];
        const ssize_t size = ::read(STDIN_FILENO, buffer, sizeof buffer - 1);
        if (size <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
            return;
        }
        const QList<QByteArray> words = QByteArray(buffer, size).trimmed().split(' ');
        if (words.size() == 3 && words[0] == "invoke")
            server.invoke(words[1].toUInt(), QString::fromUtf8(words[2]));
    });
    print("ready");
    return QCoreApplication::exec();
}
