#include "window/change_notifier.h"

#include "window/desktop_notifications.h"
#include "window/link_policy.h"
#include "window/shell_open.h"
#include "window/tray_icon.h"

#include <QPointer>

namespace {

const QString defaultAction = QStringLiteral("default");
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
    // A click on the notification opens the newest new item, or shows the window when there is none
    // to open. Some services show the click as a button with its label beside the other actions, so
    // each label stands for one thing: "Show window" is offered apart only when the click opens.
    const bool clickOpens = openableLink(message.link).has_value();
    DesktopNotification notification{
        message.summary,
        message.body,
        iconName(),
        {defaultAction, clickOpens ? QStringLiteral("Open") : QStringLiteral("Show window")},
        shownId_};
    if (clickOpens && capabilities.contains(QStringLiteral("actions")))
        notification.actions << showWindowAction << QStringLiteral("Show window");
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
    if (action == defaultAction)
        openShown(shownLink_);
}

// A change without a new item has no link, and a link that the link check refuses is never opened:
// the message then leads to the window.
void ChangeNotifier::openShown(const QString& link) {
    if (const std::optional<QString> address = openableLink(link))
        shell_.open(*address);
    else
        showWindow_();
}
