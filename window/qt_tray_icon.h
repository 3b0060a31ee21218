/*
 * Puts a QSystemTrayIcon behind the TrayIcon interface, passing its activation and message-click
 * signals to the stored handlers.
 */
#pragma once

#include "window/tray_icon.h"

#include <memory>

class QMenu;
class QSystemTrayIcon;

// The tray icon on QSystemTrayIcon (StatusNotifierItem or the X11 tray, whichever the desktop offers).
class QtTrayIcon final : public TrayIcon {
public:
    QtTrayIcon();
    // Defined in the source file, where QMenu and QSystemTrayIcon are complete, as unique_ptr
    // needs to delete them.
    ~QtTrayIcon() override;

    bool isAvailable() const override;
    void add(const TrayIconData& data) override;
    void remove(const TrayIconData& data) override;
    void showMessage(const QString& title, const QString& text) override;
    void setMessageClickHandler(std::function<void()> handler) override;
    void setActivationHandler(std::function<void(TrayActivation)> handler) override;
    void setMenu(const QList<TrayMenuEntry>& entries) override;
    void setToolTip(const QString& text) override;

private:
    bool canEverShow() const;

    std::unique_ptr<QMenu> menu_;
    // Declared after menu_ and so destroyed first, while the menu it points to still exists.
    std::unique_ptr<QSystemTrayIcon> icon_;
    std::function<void(TrayActivation)> handler_;
    std::function<void()> messageClickHandler_;
};
