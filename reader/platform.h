#pragma once

#include "web/http_request.h"

#include <QString>

class Beep;
class DesktopNotifications;
class InternetTransfer;
class MessageBox;
class ShellOpen;
class TrayIcon;

// Everything the main window asks of the desktop and the network. main() hands it the real
// implementations; tests hand it recording stand-ins. The window does not own them.
struct Platform {
    ShellOpen& shell;
    Beep& beep;
    MessageBox& messages;
    TrayIcon& tray;
    InternetTransfer& transfer;
    // Makes the request object behind each web client the window creates.
    HttpRequestFactory requests;
    // Where the branding record is read from; a Qt resource compiled into the program.
    QString brandingResource = QStringLiteral(":/CUSTOM/101");
    // The program's folder, which holds the accounts list file where the user may write there; empty
    // for the program's own folder.
    QString programFolder{};
    // The desktop's notification service; null where the program tells of changes in the tray only.
    DesktopNotifications* notifications = nullptr;
    // Where the list file goes otherwise; empty for the user's data folder (xdgUserDataFolder()).
    QString userDataFolder{};
};
