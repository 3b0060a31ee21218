#pragma once

#include "feed/shown_row.h"
#include "window/change_message.h"

#include <QObject>
#include <QString>
#include <QVector>

#include <functional>

class DesktopNotifications;
class ShellOpen;
class TrayIcon;

// Tells the user of a change of the feed: one desktop notification that a later change replaces,
// or the tray icon's balloon where no notification service answers, or nothing where there is no
// tray either. Clicking the notification or the balloon opens the newest new item's link if the
// link check lets it, and shows the window otherwise; "Show window" shows the window. Nothing here
// waits or shows an error.
class ChangeNotifier : public QObject {
    Q_OBJECT

public:
    // `notifications` may be null: there is no notification service, only the tray.
    ChangeNotifier(DesktopNotifications* notifications, TrayIcon& tray, ShellOpen& shell,
                   std::function<void()> showWindow, QObject* parent = nullptr);

    // Tells of a change that brought `newRows` (in feed order) to the blog titled `blogTitle`.
    void announce(const QString& blogTitle, const QVector<ShownRow>& newRows);

    // The icon name the notifications carry.
    static QString iconName() { return QStringLiteral("tovrin"); }

private:
    // The message as plain text, and with its titles escaped for a service that renders markup.
    struct Texts {
        ChangeMessage plain;
        ChangeMessage escaped;
    };
    void notifyWith(const QStringList& capabilities, const Texts& texts);
    void showBalloon(const ChangeMessage& message);
    void onAction(quint32 id, const QString& action);
    void openShown(const QString& link);

    DesktopNotifications* notifications_;
    TrayIcon& tray_;
    ShellOpen& shell_;
    std::function<void()> showWindow_;
    // The notification on show and the link its click opens; id 0 when none is.
    quint32 shownId_ = 0;
    QString shownLink_;
    // The link a click on the tray's last balloon opens.
    QString balloonLink_;
};
