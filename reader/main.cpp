#include "common/settings.h"
#include "reader/branding.h"
#include "reader/command_line.h"
#include "reader/display_check.h"
#include "reader/main_window.h"
#include "reader/single_instance.h"
#include "web/curl_http_request.h"
#include "web/curl_internet_transfer.h"
#include "window/dbus_notifications.h"
#include "window/desktop_shell_open.h"
#include "window/qt_beep.h"
#include "window/qt_message_box.h"
#include "window/qt_tray_icon.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <cstdio>
#include <unistd.h>

namespace {

QStringList argumentsOf(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    return arguments;
}

QByteArray programNameOf(const char* argv0) {
    return QFileInfo(QString::fromLocal8Bit(argv0)).fileName().toLocal8Bit();
}

int refuse(const char* argv0, const QString& refusal) {
    std::fprintf(stderr, "%s: %s; see --help\n", programNameOf(argv0).constData(), refusal.toLocal8Bit().constData());
    return 2;
}

// Prints the answer to --help or --version; a failure status when it could not be written.
int answer(const char* argv0, const QString& text) {
    const std::optional<QString> failure = writeFailure(stdout, text.toLocal8Bit());
    if (!failure)
        return 0;
    std::fprintf(stderr, "%s: %s\n", programNameOf(argv0).constData(), failure->toLocal8Bit().constData());
    return 1;
}

// Answers --help, --version and refused arguments; nullopt when the program is to start.
std::optional<int> answerCommandLine(const QStringList& arguments, const char* argv0) {
    const CommandLine commandLine = readCommandLine(arguments);
    switch (commandLine.kind) {
    case CommandLine::Kind::Start:
        return std::nullopt;
    case CommandLine::Kind::Help:
        return answer(argv0, usageText(QString::fromLocal8Bit(programNameOf(argv0))));
    case CommandLine::Kind::Version:
        return answer(argv0, versionText());
    case CommandLine::Kind::Refused:
        return refuse(argv0, commandLine.refusal);
    }
    return 2;
}

// The display this program shows on: the one -display names, else the session's.
QString displayName(const QStringList& arguments) {
    const qsizetype option = arguments.indexOf(QRegularExpression(QStringLiteral("^--?display$")));
    if (option >= 0 && option + 1 < arguments.size())
        return arguments[option + 1];
    if (QGuiApplication::platformName() == QStringLiteral("wayland"))
        return qEnvironmentVariable("WAYLAND_DISPLAY", QStringLiteral("wayland-0"));
    return qEnvironmentVariable("DISPLAY");
}

QString feedAddressOfThisBuild() {
    QFile resource(QStringLiteral(":/CUSTOM/101"));
    if (!resource.open(QIODevice::ReadOnly))
        return {};
    return parseBrandingRecord(resource.readAll()).feedAddress.value_or(QString());
}

QString instanceSocketPath(const QStringList& arguments) {
    const QString runtimeFolder = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    const QString name =
        instanceSocketName(QString::number(::getuid()), QGuiApplication::platformName() + u'/' + displayName(arguments),
                           feedAddressOfThisBuild());
    return QDir(runtimeFolder).filePath(name);
}

// Asks a running instance to show its window: the status to end with when this start should end,
// nullopt when it is to run.
std::optional<int> answerByRunningInstance(SingleInstance& instance, const char* argv0) {
    const QByteArray program = programNameOf(argv0);
    switch (instance.askRunningInstanceOrListen()) {
    case SingleInstance::Start::Shown:
        return 0;
    case SingleInstance::Start::NotAnswering:
        std::fprintf(stderr,
                     "%s: the running %s does not answer (is it stopped or hung?); end it or wait, then start again\n",
                     program.constData(), settings::programTitle().toLocal8Bit().constData());
        return 1;
    case SingleInstance::Start::Unguarded:
        std::fprintf(stderr, "%s: starting on its own, without looking for a running one: %s\n", program.constData(),
                     instance.unguardedReason().toLocal8Bit().constData());
        return std::nullopt;
    case SingleInstance::Start::Listening:
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace

int main(int argc, char* argv[]) {
    // Before QApplication: --help and --version need no display.
    const QStringList arguments = argumentsOf(argc, argv);
    if (const std::optional<int> status = answerCommandLine(arguments, argv[0]))
        return *status;
    // Qt aborts the process when it cannot open a display: say so plainly instead.
    if (const std::optional<QString> reason = noDisplayReason(arguments)) {
        std::fprintf(stderr, "%s: %s\n", programNameOf(argv[0]).constData(), reason->toLocal8Bit().constData());
        return 1;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tovrin"));
    // No display name: Qt would append it to every window title, and the main window's caption is
    // the blog's title alone.
    QApplication::setDesktopFileName(QStringLiteral("tovrin"));
    // Whatever Qt did not take as its own option (one its platform does not know) is refused too.
    if (QApplication::arguments().size() > 1)
        return refuse(argv[0], QStringLiteral("unknown argument \"%1\"").arg(QApplication::arguments()[1]));

    SingleInstance instance(instanceSocketPath(arguments));
    if (const std::optional<int> status = answerByRunningInstance(instance, argv[0]))
        return *status;

    DesktopShellOpen shell;
    QtBeep beep;
    QtMessageBox messages;
    QtTrayIcon tray;
    CurlInternetTransfer transfer;
    DBusNotifications notifications;
    Platform platform{shell, beep, messages, tray, transfer, [] { return std::make_unique<CurlHttpRequest>(); }};
    platform.notifications = &notifications;

    Form1 window(platform);
    // Shows the window itself, before the requests of start-up.
    window.Form_Load();
    // A start while this one still loads finds the window already shown; later ones bring it back.
    QObject::connect(&instance, &SingleInstance::showRequested, &window, &Form1::restoreWindow);
    return QApplication::exec();
}
