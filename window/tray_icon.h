#pragma once

#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

// What the main window hands to every tray call; filled once at start-up.
struct TrayIconData {
    int uID = 1;
    int uCallbackMessage = 512;
    QIcon hIcon;
    QString szTip;
};

// One entry of the tray icon's menu: its text and what choosing it does.
struct TrayMenuEntry {
    QString text;
    std::function<void()> choose;
};

// How the user touched the tray icon, as the desktop reports it.
enum class TrayActivation { Trigger, DoubleClick, Context, MiddleClick, Unknown };

// The notification-area icon of the main window.
class TrayIcon {
public:
    virtual ~TrayIcon() = default;
    // False where the desktop has no notification area.
    virtual bool isAvailable() const = 0;
    // Shows the icon; adding an icon that is already shown changes nothing.
    virtual void add(const TrayIconData& data) = 0;
    // Takes the icon away; removing an absent icon changes nothing.
    virtual void remove(const TrayIconData& data) = 0;
    // Shows a short message beside the icon, the desktop's balloon; nothing while there is no icon.
    virtual void showMessage(const QString& title, const QString& text) = 0;
    // Called when the user clicks the balloon.
    virtual void setMessageClickHandler(std::function<void()> handler) = 0;
    // Called on every activation of the icon.
    virtual void setActivationHandler(std::function<void(TrayActivation)> handler) = 0;
    // The icon's menu, in order: shown on a right click in an X11 tray, by the desktop's own menu
    // of a StatusNotifierItem. A choice made there can arrive as a queued call.
    virtual void setMenu(const QList<TrayMenuEntry>& entries) = 0;
    // The text shown while the pointer rests on the icon.
    virtual void setToolTip(const QString& text) = 0;
};
