#pragma once

#include "reader/platform.h"
#include "web/internet_transfer.h"
#include "window/beep.h"
#include "window/message_box.h"
#include "window/desktop_notifications.h"
#include "window/shell_open.h"
#include "window/tray_icon.h"

#include <QString>
#include <QStringList>

#include <memory>

// Records every address handed to the desktop instead of opening it.
class RecordingShellOpen final : public ShellOpen {
public:
    void open(const QString& target) override { opened << target; }
    QStringList opened;
};

// Counts beeps instead of sounding them.
class CountingBeep final : public Beep {
public:
    void beep() override { ++count; }
    int count = 0;
};

// A shown message, as the user would have read it.
struct ShownMessage {
    QString text;
    QString caption;
};

// Records messages and returns at once, as if the user had pressed OK; onShow runs inside the box.
class RecordingMessageBox final : public MessageBox {
public:
    void show(QWidget* owner, const QString& text, const QString& caption) override;
    // Records the question like a message and answers from answers, first to last; Cancel once
    // they are used up, as Escape would.
    QMessageBox::StandardButton ask(QWidget* owner, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
    QList<ShownMessage> shown;
    std::function<void()> onShow;
    QList<QMessageBox::StandardButton> answers;
    // The buttons of the last question.
    QMessageBox::StandardButtons askedButtons;
};

// A tray that keeps its state in fields; activate() plays the desktop's part.
class RecordingTrayIcon final : public TrayIcon {
public:
    bool isAvailable() const override { return available; }
    void add(const TrayIconData& data) override;
    void remove(const TrayIconData& data) override;
    void showMessage(const QString& title, const QString& text) override { messages.append({text, title}); }
    void setActivationHandler(std::function<void(TrayActivation)> handler) override { handler_ = std::move(handler); }
    void setMenu(const QList<TrayMenuEntry>& entries) override { menu = entries; }
    void setToolTip(const QString& text) override { toolTip = text; }
    void setMessageClickHandler(std::function<void()> handler) override { messageClickHandler_ = std::move(handler); }
    void activate(TrayActivation activation);
    // Chooses the menu entry of that text, as the desktop's menu would; false when there is none.
    bool choose(const QString& text);
    // Plays the user's click on the balloon.
    void clickMessage() {
        if (messageClickHandler_)
            messageClickHandler_();
    }

    QList<TrayMenuEntry> menu;
    QString toolTip;

    bool available = true;
    bool shown = false;
    int addCalls = 0;
    int removeCalls = 0;
    TrayIconData lastData;
    // Each balloon shown, its title as the caption.
    QList<ShownMessage> messages;

private:
    std::function<void(TrayActivation)> handler_;
    std::function<void()> messageClickHandler_;
};

// A notification service that records what it is sent and answers at once; without capabilities
// (nullopt) it plays a desktop where no service answers. invoke() plays the user's click.
class RecordingNotifications final : public DesktopNotifications {
public:
    void capabilities(std::function<void(std::optional<QStringList>)> done) override { done(serviceCapabilities); }
    void notify(const DesktopNotification& notification, std::function<void(std::optional<quint32>)> done) override;
    void setActionHandler(std::function<void(quint32, const QString&)> handler) override {
        actionHandler_ = std::move(handler);
    }
    void setClosedHandler(std::function<void(quint32)> handler) override { closedHandler_ = std::move(handler); }
    void invoke(quint32 id, const QString& action);

    std::optional<QStringList> serviceCapabilities = QStringList{QStringLiteral("actions"), QStringLiteral("body")};
    QList<DesktopNotification> sent;
    // The id each notification was given, as sent.
    QList<quint32> ids;

private:
    quint32 lastId_ = 0;
    std::function<void(quint32, const QString&)> actionHandler_;
    std::function<void(quint32)> closedHandler_;
};

// The stand-ins behind one main window; the network parts are the real ones.
class RecordingPlatform {
public:
    RecordingPlatform();
    ~RecordingPlatform();

    // A Platform that uses the stand-ins; the branding record defaults to the compiled-in one.
    Platform platform(const QString& brandingResource = QStringLiteral(":/CUSTOM/101"));

    RecordingShellOpen shell;
    CountingBeep beep;
    RecordingMessageBox messages;
    RecordingTrayIcon tray;
    RecordingNotifications notifications;
    std::unique_ptr<InternetTransfer> transfer;
};
