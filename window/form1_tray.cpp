#include "reader/main_window.h"

#include "web/painting_wait.h"
#include "window/tray_notification.h"
#include "window/x11_window_state.h"

#include <QLabel>
#include <QPointer>
#include <QTimer>
#include <QWindow>

void Form1::addTrayIcon() {
    trayIconData.uID = 1;
    trayIconData.uCallbackMessage = tray::MouseMove;
    trayIconData.hIcon = windowIcon();
    trayIconData.szTip = QStringLiteral("Tovrin");
    platform_.tray.setActivationHandler([window = QPointer<Form1>(this)](TrayActivation activation) {
        if (window)
            window->onTrayActivated(activation);
    });
    const auto entry = [window = QPointer<Form1>(this)](const QString& text, void (Form1::*operation)()) {
        return TrayMenuEntry{text, [window, operation] {
                                 if (window)
                                     window->chooseTrayMenuEntry(operation);
                             }};
    };
    platform_.tray.setMenu({entry(QStringLiteral("Restore"), &Form1::restoreWindow),
                            entry(QStringLiteral("Refresh"), &Form1::RefreshFeed),
                            entry(QStringLiteral("Quit"), &Form1::QuitApplication)});
    platform_.tray.add(trayIconData);
    updateTrayToolTip();
}

void Form1::chooseTrayMenuEntry(void (Form1::*operation)()) {
    // A desktop's menu can answer during a request's wait (see main_window.h): Quit ends the request
    // at once, and every choice is acted on once the wait is over.
    if (isWaitingWhilePainting()) {
        if (operation == &Form1::QuitApplication)
            endWaitsEarly();
        QTimer::singleShot(1, this, [this, operation] { chooseTrayMenuEntry(operation); });
        return;
    }
    (this->*operation)();
}

void Form1::setTrayError(const QString& error) {
    trayError_ = error;
    updateTrayToolTip();
}

void Form1::updateTrayToolTip() {
    QString tip = windowTitle();
    if (!trayError_.isEmpty())
        tip += QLatin1Char('\n') + trayError_;
    else if (stampRead_)
        tip += QLatin1Char('\n') + Label9->text() + QLatin1Char(' ') + Labelx->text();
    trayIconData.szTip = tip;
    platform_.tray.setToolTip(tip);
}

void Form1::onTrayActivated(TrayActivation activation) {
    // A queued call can bring this during a request's wait (see main_window.h): act after it.
    if (isWaitingWhilePainting()) {
        QTimer::singleShot(1, this, [this, activation] { onTrayActivated(activation); });
        return;
    }
    const tray::Window standing =
        !isVisible() ? tray::Window::InTray : (isActiveWindow() ? tray::Window::Active : tray::Window::Shown);
    applyTrayAction(tray::actionFor(activation, standing));
}

void Form1::Form_MouseMove(int, int, double X, double) {
    // Qt reports pixel positions, so the window's scale mode is pixels and X is the number itself.
    const double twipsPerPixelX = 1440.0 / logicalDpiX();
    applyTrayAction(tray::actionFor(tray::messageNumber(X, tray::ScaleModePixels, twipsPerPixelX)));
}

void Form1::applyTrayAction(tray::Action action) {
    switch (action) {
    case tray::Action::Restore:
        restoreWindow();
        break;
    case tray::Action::BringToFront:
        // Activating a hidden window could map it on some window systems; it must stay hidden.
        if (isVisible()) {
            raise();
            activateWindow();
        }
        break;
    case tray::Action::HideToTray:
        hide();
        break;
    case tray::Action::Nothing:
        break;
    }
}

void Form1::restoreWindow() {
    // The window manager must not map the window minimised (see window/x11_window_state.h); the
    // mark comes first, as leaving the minimised state can map the window at once. Not showNormal():
    // a maximised window comes back maximised.
    if (!isVisible())
        markNormalForNextMap(windowHandle());
    setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
    // Window managers minimise a dialog with the window it belongs to (the accounts dialog, a
    // message box); it comes back with it.
    for (QWidget* child : findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (child->isWindow() && child->isVisible() && child->isMinimized())
            child->setWindowState(child->windowState() & ~Qt::WindowMinimized);
}

void Form1::Form_Resize() {
    if (!(windowState() & Qt::WindowMinimized))
        return;
    // Puts the icon back if the notification area lost it (after a restart of the desktop's panel).
    platform_.tray.add(trayIconData);
    // Without a notification area the icon is no way back: the window stays an ordinary minimised one.
    if (platform_.tray.isAvailable())
        hide();
}

void Form1::minimiseToTray() {
    // QWidget::showMinimized() shows the window again right after the state change has hidden it,
    // and Qt then brings it back minimised and hides it again. A request to the window system
    // arrives later as a state change event of its own, just like the window manager's minimise.
    if (QWindow* window = windowHandle())
        window->setWindowStates(window->windowStates() | Qt::WindowMinimized);
    else
        setWindowState(windowState() | Qt::WindowMinimized);
}

void Form1::Form_QueryUnload() {
    platform_.tray.remove(trayIconData);
}
