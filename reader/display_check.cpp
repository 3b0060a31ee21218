#include "reader/display_check.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <cstring>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>
#include <xcb/xcb.h>

namespace {

// The value of the first of options among arguments, given as "-option value" or "--option value".
std::optional<QString> optionValue(const QStringList& arguments, const QString& option) {
    const qsizetype at = arguments.indexOf(QRegularExpression(QStringLiteral("^--?%1$").arg(option)));
    if (at < 0 || at + 1 >= arguments.size())
        return std::nullopt;
    return arguments[at + 1];
}

// Why the X display cannot be opened, or nothing when it can: a connection that completes its
// handshake is what the xcb platform needs first.
std::optional<QString> x11Failure(const QStringList& arguments) {
    const QString display = optionValue(arguments, QStringLiteral("display")).value_or(qEnvironmentVariable("DISPLAY"));
    if (display.isEmpty())
        return QStringLiteral("DISPLAY is not set");
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    const int error = xcb_connection_has_error(connection);
    xcb_disconnect(connection);
    if (error == 0)
        return std::nullopt;
    return QStringLiteral("the X display \"%1\" cannot be reached").arg(display);
}

bool acceptsConnections(const QString& socketPath) {
    const QByteArray path = QFile::encodeName(socketPath);
    sockaddr_un address{};
    if (path.size() >= qsizetype(sizeof address.sun_path))
        return false;
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, path.constData(), size_t(path.size()));
    const int descriptor = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (descriptor < 0)
        return false;
    const bool connected = ::connect(descriptor, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    ::close(descriptor);
    return connected;
}

// Why the Wayland display cannot be opened, or nothing when it can; found as the Wayland client
// library finds it.
std::optional<QString> waylandFailure() {
    // A socket handed over by the compositor that started us.
    if (!qEnvironmentVariableIsEmpty("WAYLAND_SOCKET"))
        return std::nullopt;
    const QString name = qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    QString path = name;
    if (!QDir::isAbsolutePath(name)) {
        const QString runtimeFolder = qEnvironmentVariable("XDG_RUNTIME_DIR");
        if (runtimeFolder.isEmpty())
            return QStringLiteral("XDG_RUNTIME_DIR is not set for the Wayland display \"%1\"").arg(name);
        path = QDir(runtimeFolder).filePath(name);
    }
    if (acceptsConnections(path))
        return std::nullopt;
    return QStringLiteral("the Wayland display \"%1\" cannot be reached").arg(name);
}

} // namespace

QStringList platformsToTry(const QStringList& arguments) {
    if (const std::optional<QString> platform = optionValue(arguments, QStringLiteral("platform")))
        return {*platform};
    const QStringList listed = qEnvironmentVariable("QT_QPA_PLATFORM").split(u';', Qt::SkipEmptyParts);
    if (!listed.isEmpty())
        return listed;
    if (qEnvironmentVariable("XDG_SESSION_TYPE") == QStringLiteral("wayland"))
        return {QStringLiteral("wayland"), QStringLiteral("xcb")};
    return {QStringLiteral("xcb")};
}

std::optional<QString> noDisplayReason(const QStringList& arguments) {
    QStringList failures;
    for (const QString& platform : platformsToTry(arguments)) {
        const QString name = platform.section(u':', 0, 0);
        std::optional<QString> failure;
        if (name == QStringLiteral("xcb"))
            failure = x11Failure(arguments);
        else if (name.startsWith(QStringLiteral("wayland")))
            failure = waylandFailure();
        if (!failure)
            return std::nullopt;
        if (!failures.contains(*failure))
            failures << *failure;
    }
    return QStringLiteral("no display could be opened: %1").arg(failures.join(QStringLiteral("; ")));
}
