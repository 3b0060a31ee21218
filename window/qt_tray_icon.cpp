#include "window/qt_tray_icon.h"

#include <QGuiApplication>
#include <QMenu>
#include <QSystemTrayIcon>

namespace {

TrayActivation activationFrom(QSystemTrayIcon::ActivationReason reason) {
    switch (reason) {
    case QSystemTrayIcon::Trigger:
        return TrayActivation::Trigger;
    case QSystemTrayIcon::DoubleClick:
        return TrayActivation::DoubleClick;
    case QSystemTrayIcon::Context:
        return TrayActivation::Context;
    case QSystemTrayIcon::MiddleClick:
        return TrayActivation::MiddleClick;
    default:
        return TrayActivation::Unknown;
    }
}

} // namespace

QtTrayIcon::QtTrayIcon()
    : icon_(std::make_unique<QSystemTrayIcon>()) {
    QObject::connect(icon_.get(), &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason reason) {
        if (handler_)
            handler_(activationFrom(reason));
    });
    QObject::connect(icon_.get(), &QSystemTrayIcon::messageClicked, [this] {
        if (messageClickHandler_)
            messageClickHandler_();
    });
}

QtTrayIcon::~QtTrayIcon() = default;

bool QtTrayIcon::isAvailable() const {
    return QSystemTrayIcon::isSystemTrayAvailable();
}

// Qt looks for a StatusNotifierItem host once, when the icon is made. Without one it falls back to
// the X11 tray and, when shown, watches for an X11 tray to appear, which on an X display can still
// happen (a panel starting late). Elsewhere (Wayland) there is no X11 tray to wait for, and the
// watch only ends in Qt's warning about a signal the platform does not have.
bool QtTrayIcon::canEverShow() const {
    return isAvailable() || QGuiApplication::platformName() == QLatin1String("xcb");
}

void QtTrayIcon::add(const TrayIconData& data) {
    if (icon_->isVisible() || !canEverShow())
        return;
    icon_->setIcon(data.hIcon);
    icon_->setToolTip(data.szTip);
    icon_->show();
}

void QtTrayIcon::remove(const TrayIconData&) {
    icon_->hide();
}

void QtTrayIcon::setMenu(const QList<TrayMenuEntry>& entries) {
    auto menu = std::make_unique<QMenu>();
    for (const TrayMenuEntry& entry : entries)
        QObject::connect(menu->addAction(entry.text), &QAction::triggered, menu.get(), entry.choose);
    icon_->setContextMenu(menu.get());
    menu_ = std::move(menu);
}

void QtTrayIcon::setToolTip(const QString& text) {
    icon_->setToolTip(text);
}

void QtTrayIcon::showMessage(const QString& title, const QString& text) {
    if (icon_->isVisible())
        icon_->showMessage(title, text, icon_->icon());
}

void QtTrayIcon::setMessageClickHandler(std::function<void()> handler) {
    messageClickHandler_ = std::move(handler);
}

void QtTrayIcon::setActivationHandler(std::function<void(TrayActivation)> handler) {
    handler_ = std::move(handler);
}
