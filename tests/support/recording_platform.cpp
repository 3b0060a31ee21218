/*
 * Stands in for the desktop: message boxes, tray icon and notifications record what they are asked
 * and let the test play the user. Transfers and HTTP requests still go through the curl classes.
 */
#include "tests/support/recording_platform.h"

#include "web/curl_http_request.h"
#include "web/curl_internet_transfer.h"

void RecordingMessageBox::show(QWidget*, const QString& text, const QString& caption) {
    shown.append({text, caption});
    if (onShow)
        onShow();
}

QMessageBox::StandardButton RecordingMessageBox::ask(QWidget* owner, const QString& text, const QString& caption,
                                                     QMessageBox::StandardButtons buttons,
                                                     QMessageBox::StandardButton) {
    show(owner, text, caption);
    askedButtons = buttons;
    // Taken after show() has run onShow, so that callback can still queue the answer. With none
    // queued the result is Cancel, whatever buttons were offered.
    return answers.isEmpty() ? QMessageBox::Cancel : answers.takeFirst();
}

void RecordingTrayIcon::add(const TrayIconData& data) {
    ++addCalls;
    lastData = data;
    shown = true;
}

void RecordingTrayIcon::remove(const TrayIconData& data) {
    ++removeCalls;
    lastData = data;
    shown = false;
}

void RecordingTrayIcon::activate(TrayActivation activation) {
    if (handler_)
        handler_(activation);
}

bool RecordingTrayIcon::choose(const QString& text) {
    for (const TrayMenuEntry& entry : menu)
        if (entry.text == text) {
            entry.choose();
            return true;
        }
    return false;
}

void RecordingNotifications::notify(const DesktopNotification& notification,
                                    std::function<void(std::optional<quint32>)> done) {
    // Without capabilities the service counts as absent: done gets no id and nothing is recorded.
    // In both cases done runs before notify() returns.
    if (!serviceCapabilities) {
        done(std::nullopt);
        return;
    }
    sent.append(notification);
    // A replacement keeps its id; otherwise the counter moves on, starting a new one.
    ids.append(notification.replacesId != 0 ? notification.replacesId : ++lastId_);
    done(ids.last());
}

void RecordingNotifications::invoke(quint32 id, const QString& action) {
    if (actionHandler_)
        actionHandler_(id, action);
    if (closedHandler_)
        closedHandler_(id);
}

RecordingPlatform::RecordingPlatform()
    : transfer(std::make_unique<CurlInternetTransfer>()) {}

RecordingPlatform::~RecordingPlatform() = default;

Platform RecordingPlatform::platform(const QString& brandingResource) {
    // The result holds a pointer to notifications, so this object must outlive its use.
    return Platform{shell,
                    beep,
                    messages,
                    tray,
                    *transfer,
                    [] { return std::make_unique<CurlHttpRequest>(); },
                    brandingResource,
                    {},
                    &notifications};
}
