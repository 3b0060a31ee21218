#include "reader/main_window.h"
#include "web/curl_http_request.h"
#include "web/curl_internet_transfer.h"
#include "window/desktop_shell_open.h"
#include "window/qt_beep.h"
#include "window/qt_message_box.h"
#include "window/qt_tray_icon.h"

#include <QApplication>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("tovrin"));
    // No display name: Qt would append it to every window title, and the main window's caption is
    // the blog's title alone.
    QApplication::setDesktopFileName(QStringLiteral("tovrin"));

    DesktopShellOpen shell;
    QtBeep beep;
    QtMessageBox messages;
    QtTrayIcon tray;
    CurlInternetTransfer transfer;
    const Platform platform{shell, beep, messages, tray, transfer, [] { return std::make_unique<CurlHttpRequest>(); }};

    Form1 window(platform);
    window.Form_Load();
    window.show();
    return QApplication::exec();
}
