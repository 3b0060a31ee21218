#include "window/change_notifier.h"

#include "window/desktop_notifications.h"
#include "window/link_policy.h"
#include "window/shell_open.h"
#include "window/tray_icon.h"

#include <QPointer>

namespace {

const QString defaultAction = QStringLiteral("default");
const QString openAction = QStringLiteral("open");
const QString showWindowAction = QStringLiteral("show-window");

// Whether the service may read markup in the body: one that shows links or images reads their
// tags even when it renders no other markup, so a title's own tags must reach it escaped.
bool readsMarkup(const QStringList& capabilities) {
    for (const char* capability : {"body-markup", "body-hyperlinks", "body-images"})
        if (capabilities.contains(QLatin1String(capability)))
            return true;
    return false;
}

} // namespace

ChangeNotifier::ChangeNotifier(DesktopNotifications* notifications, TrayIcon& tray, ShellOpen& shell,
                               std::function<void()> showWindow, QObject* parent)
    : QObject(parent)
    , notifications_(notifications)
    , tray_(tray)
    , shell_(shell)
    , showWindow_(std::move(showWindow)) {
    const QPointer<ChangeNotifier> self(this);
    tray_.setMessageClickHandler([self] {
        if (self)
            self->openShown(self->balloonLink_);
    });
    if (!notifications_)
        return;
    notifications_->setActionHandler([self](quint32 id, const QString& action) {
        if (self)
            self->onAction(id, action);
    });
    notifications_->setClosedHandler([self](quint32 id) {
        if (self && id == self->shownId_)
            self->shownId_ = 0;
    });
}

void ChangeNotifier::announce(const QString& blogTitle, const QVector<ShownRow>& newRows) {
    // Both texts are made now, so that the answers, which come later, carry a few lines, not the rows.
    const Texts texts{changeMessage(blogTitle, newRows, false), changeMessage(blogTitle, newRows, true)};
    if (!notifications_) {
        showBalloon(texts.plain);
        return;
    }
    const QPointer<ChangeNotifier> self(this);
    notifications_->capabilities([self, texts](std::optional<QStringList> capabilities) {
        if (!self)
            return;
        if (capabilities)
            self->notifyWith(*capabilities, texts);
        else
            self->showBalloon(texts.plain);
    });
}

void ChangeNotifier::notifyWith(const QStringList& capabilities, const Texts& texts) {
    const ChangeMessage& message = readsMarkup(capabilities) ? texts.escaped : texts.plain;
    DesktopNotification notification{
        message.summary, message.body, iconName(), {defaultAction, QStringLiteral("Open")}, shownId_};
    if (capabilities.contains(QStringLiteral("actions"))) {
        if (openableLink(message.link))
            notification.actions << openAction << QStringLiteral("Open");
        notification.actions << showWindowAction << QStringLiteral("Show window");
    }
    const QPointer<ChangeNotifier> self(this);
    notifications_->notify(notification, [self, texts](std::optional<quint32> id) {
        if (!self)
            return;
        if (!id) {
            self->showBalloon(texts.plain);
            return;
        }
        self->shownId_ = *id;
        self->shownLink_ = texts.plain.link;
    });
}

void ChangeNotifier::showBalloon(const ChangeMessage& message) {
    if (!tray_.isAvailable())
        return;
    balloonLink_ = message.link;
    tray_.showMessage(message.summary, message.body);
}

void ChangeNotifier::onAction(quint32 id, const QString& action) {
    // The service tells every program of every action: only ours, on the notification on show, count.
    if (id == 0 || id != shownId_)
        return;
    if (action == showWindowAction) {
        showWindow_();
        return;
    }
    if (action == defaultAction || action == openAction)
        openShown(shownLink_);
}

// A change without a new item has no link: its message leads to the window. A link that the link
// check refuses opens nothing.
void ChangeNotifier::openShown(const QString& link) {
    if (link.isEmpty())
        showWindow_();
    else if (const std::optional<QString> address = openableLink(link))
        shell_.open(*address);
}
