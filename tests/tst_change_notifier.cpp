/*
 * Runs ChangeNotifier with the real DBusNotifications client and checks what arrives at a
 * notification server on a private bus. setUp() builds one server, client and notifier per case,
 * with recorders for opened links, tray balloons and requests to show the window. A case announces
 * rows, waits until the server or the tray has received something, and may then invoke an action
 * or click the balloon. Calls cross the bus asynchronously, so results are awaited with
 * QTRY_COMPARE rather than read at once. The last cases leave out the service, the bus and the
 * tray in turn.
 */
#include "tests/support/notification_server.h"
#include "tests/support/recording_platform.h"
#include "window/change_notifier.h"
#include "window/dbus_notifications.h"

#include <QtTest>

#include <memory>

namespace {

// Listed oldest first, so "newest" in the cases below can come only from the dates, not from the
// position.
const QVector<ShownRow> twoNewItems{
    {u"4"_qs, u"Older news"_qs, u"Mon, 14 Dec 2026 08:00:00 GMT"_qs, u"http://blog.example/older"_qs},
    {u"5"_qs, u"Newest news"_qs, u"Tue, 15 Dec 2026 08:00:00 GMT"_qs, u"http://blog.example/newest"_qs}};

// A script address, which must not reach the shell; the cases using it expect the window to be
// shown instead.
const QVector<ShownRow> refusedLink{{u"1"_qs, u"Script"_qs, {}, u"javascript:alert(1)"_qs}};

} // namespace

// The notifier against the real D-Bus client and a notification server of the test's own, each on
// its own connection to a private session bus.
class ChangeNotifierTest : public QObject {
    Q_OBJECT

    std::unique_ptr<PrivateSessionBus> bus;
    // Makes connection names unique across the run. Qt hands back the existing connection when a
    // name is used again, so a repeated name would join two cases together.
    int connections = 0;

    // Members are destroyed in reverse order, so the notifier goes before the client, tray and
    // shell it was given. Keep it declared last.
    struct Setup {
        // Made even for cases without a running service, so the pointer is never null; this one is
        // simply not registered on the bus.
        std::unique_ptr<NotificationServer> server = std::make_unique<NotificationServer>();
        std::unique_ptr<DBusNotifications> client;
        RecordingShellOpen shell;
        RecordingTrayIcon tray;
        int windowShown = 0;
        std::unique_ptr<ChangeNotifier> notifier;
    };

    // With serverRuns false the capabilities are unused and nobody owns the service's name on the
    // bus.
    std::unique_ptr<Setup> setUp(const QStringList& capabilities = {u"actions"_qs, u"body"_qs},
                                 bool serverRuns = true) {
        auto setup = std::make_unique<Setup>();
        const QString number = QString::number(++connections);
        if (serverRuns) {
            // The server takes its name before the client is created, so the client finds the
            // service present from the start. If that fails there is only a warning here, and the
            // case then fails when its wait for a notification runs out.
            setup->server = std::make_unique<NotificationServer>(capabilities);
            if (!setup->server->registerOn(bus->connect(u"server"_qs + number)))
                qWarning("the test's notification server could not take the service's name");
        }
        setup->client = std::make_unique<DBusNotifications>(bus->connect(u"client"_qs + number));
        // Captures the plain Setup pointer, not the unique_ptr: returning moves the unique_ptr out
        // of this function, while the Setup itself stays where it is on the heap.
        setup->notifier = std::make_unique<ChangeNotifier>(setup->client.get(), setup->tray, setup->shell,
                                                           [s = setup.get()] { ++s->windowShown; });
        return setup;
    }

private Q_SLOTS:
    void initTestCase() {
        bus = std::make_unique<PrivateSessionBus>();
        // An empty address means that the private bus did not start, and reason() says why.
        // Skipping or failing in initTestCase() keeps all the cases from running.
        if (bus->address().isEmpty()) {
            // On a CI machine a missing bus is a failure, since a skip there could pass unnoticed;
            // elsewhere the tests are merely skipped.
            if (qEnvironmentVariable("CI") == u"true"_qs)
                QFAIL(qPrintable(bus->reason()));
            QSKIP(qPrintable(bus->reason()));
        }
    }

    // Runs before each row of each table, not just once per slot. The counter is never reset, so
    // names already disconnected are gone through again.
    void init() {
        // Each case's server takes the service's name anew.
        for (int i = 1; i <= connections; ++i) {
            QDBusConnection::disconnectFromBus(u"server"_qs + QString::number(i));
            QDBusConnection::disconnectFromBus(u"client"_qs + QString::number(i));
        }
    }

    void aChangeGivesOneNotificationNamingTheNewItems() {
        auto s = setUp();
        s->notifier->announce(u"A Blog"_qs, twoNewItems);
        // Runs the event loop until the notification has arrived or the time limit is reached. A
        // plain comparison would run before the message had crossed the bus.
        QTRY_COMPARE(s->server->received.size(), 1);
        const ReceivedNotification& shown = s->server->received.first();
        QCOMPARE(shown.summary, u"A Blog"_qs);
        QCOMPARE(shown.body, u"Newest news\nOlder news"_qs);
        QCOMPARE(shown.appIcon, ChangeNotifier::iconName());
        // Zero asks the service for a new notification; a later change sends the earlier id
        // instead.
        QCOMPARE(shown.replacesId, 0u);
        // Service and tray are alternatives: once the service has taken the message, no balloon
        // may appear as well.
        QVERIFY(s->tray.messages.isEmpty());
    }

    // A service may show the click on the notification as a button of its own: no two actions share
    // a label, and the click's label says what it does.
    void eachActionHasALabelOfItsOwn_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QVector<ShownRow>>("rows");
        QTest::addColumn<QStringList>("actions");
        const QStringList withActions{u"actions"_qs, u"body"_qs};
        // The list alternates key and label, as the desktop notification protocol has it. The key
        // "default" stands for the click on the notification itself.
        QTest::newRow("a new item: the click opens it, and the window has its own action")
            << withActions << twoNewItems
            << QStringList{u"default"_qs, u"Open"_qs, u"show-window"_qs, u"Show window"_qs};
        // With nothing to open, the click takes over showing the window, and the separate action
        // is left out so that "Show window" does not appear twice.
        QTest::newRow("no new item: the click shows the window")
            << withActions << QVector<ShownRow>() << QStringList{u"default"_qs, u"Show window"_qs};
        QTest::newRow("a refused link: the click shows the window")
            << withActions << refusedLink << QStringList{u"default"_qs, u"Show window"_qs};
        // The extra action needs the "actions" capability. The click is sent regardless, still
        // labelled by what it does.
        QTest::newRow("a service without actions gets only the click")
            << QStringList{u"body"_qs} << twoNewItems << QStringList{u"default"_qs, u"Open"_qs};
    }
    void eachActionHasALabelOfItsOwn() {
        QFETCH(QStringList, capabilities);
        QFETCH(QVector<ShownRow>, rows);
        QFETCH(QStringList, actions);
        auto s = setUp(capabilities);
        s->notifier->announce(u"A Blog"_qs, rows);
        QTRY_COMPARE(s->server->received.size(), 1);
        QCOMPARE(s->server->received.first().actions, actions);
    }

    // A server that shows links or images reads their tags even without the rest of the markup.
    void titlesAreEscapedWhereTheServerMayReadAnyMarkup_data() {
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<QString>("body");
        const QString title = u"<a href=\"file:///etc/passwd\">x</a> & <img src=\"file:///x.png\"/>"_qs;
        const QString escaped =
            u"&lt;a href=&quot;file:///etc/passwd&quot;&gt;x&lt;/a&gt; &amp; &lt;img src=&quot;file:///x.png&quot;/&gt;"_qs;
        QTest::newRow("body-markup") << QStringList{u"body"_qs, u"body-markup"_qs} << escaped;
        // Neither this row nor the next announces body-markup, so a test for that capability alone
        // would leave the tags live.
        QTest::newRow("body-hyperlinks alone") << QStringList{u"body"_qs, u"body-hyperlinks"_qs} << escaped;
        QTest::newRow("body-images alone") << QStringList{u"body"_qs, u"body-images"_qs} << escaped;
        QTest::newRow("plain text only") << QStringList{u"body"_qs} << title;
    }
    void titlesAreEscapedWhereTheServerMayReadAnyMarkup() {
        QFETCH(QStringList, capabilities);
        QFETCH(QString, body);
        auto s = setUp(capabilities);
        // The feed name contains angle brackets too, but the summary is plain text by protocol and
        // has to arrive unescaped even when the body is escaped.
        s->notifier->announce(u"A <Blog>"_qs,
                              {{u"1"_qs,
                                u"<a href=\"file:///etc/passwd\">x</a> & <img src=\"file:///x.png\"/>"_qs,
                                {},
                                u"http://blog.example/1"_qs}});
        QTRY_COMPARE(s->server->received.size(), 1);
        QCOMPARE(s->server->received.first().body, body);
        QCOMPARE(s->server->received.first().summary, u"A <Blog>"_qs);
    }

    // Each row names the key sent back by the server, then the links that must have been opened
    // and how often the window must have been shown.
    void actionsOpenTheNewestLinkOrShowTheWindow_data() {
        QTest::addColumn<QVector<ShownRow>>("rows");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("opened");
        QTest::addColumn<int>("windowShown");
        QTest::newRow("default opens the newest item")
            << twoNewItems << u"default"_qs << QStringList{u"http://blog.example/newest"_qs} << 0;
        QTest::newRow("Show window") << twoNewItems << u"show-window"_qs << QStringList() << 1;
        QTest::newRow("a refused link opens nothing and shows the window")
            << refusedLink << u"default"_qs << QStringList() << 1;
        // "Open" is the label of the click, while its key is "default"; the label's word is not a
        // key and must have no effect.
        QTest::newRow("an action not offered does nothing") << twoNewItems << u"open"_qs << QStringList() << 0;
        QTest::newRow("without a new item, default shows the window")
            << QVector<ShownRow>() << u"default"_qs << QStringList() << 1;
        QTest::newRow("an unknown action does nothing") << twoNewItems << u"delete"_qs << QStringList() << 0;
    }

    void actionsOpenTheNewestLinkOrShowTheWindow() {
        QFETCH(QVector<ShownRow>, rows);
        QFETCH(QString, action);
        QFETCH(QStringList, opened);
        QFETCH(int, windowShown);
        // Uses the default capabilities, which include "actions", so "show-window" is really on
        // offer.
        auto s = setUp();
        s->notifier->announce(u"A Blog"_qs, rows);
        QTRY_COMPARE(s->server->received.size(), 1);
        s->server->invoke(s->server->received.first().id, action);
        // A later notification's answer shows that the signal has been delivered.
        s->notifier->announce(u"A Blog"_qs, rows);
        QTRY_COMPARE(s->server->received.size(), 2);
        QCOMPARE(s->shell.opened, opened);
        QCOMPARE(s->windowShown, windowShown);
    }

    void actionsOnOtherNotificationsAreNotOurs() {
        auto s = setUp();
        s->notifier->announce(u"A Blog"_qs, twoNewItems);
        QTRY_COMPARE(s->server->received.size(), 1);
        // Action signals carry the id of their notification and can concern those of other
        // programs, so an id that was never given to this notifier must be ignored even with a
        // valid key.
        s->server->invoke(s->server->received.first().id + 100, u"default"_qs);
        s->notifier->announce(u"A Blog"_qs, twoNewItems);
        QTRY_COMPARE(s->server->received.size(), 2);
        QCOMPARE(s->shell.opened, QStringList());
    }

    void aLaterChangeReplacesTheNotification() {
        auto s = setUp();
        // Starts with the older item alone, so the second body shows that the replacement carries
        // the new text as well as the old id.
        s->notifier->announce(u"A Blog"_qs, twoNewItems.mid(0, 1));
        QTRY_COMPARE(s->server->received.size(), 1);
        s->notifier->announce(u"A Blog"_qs, twoNewItems);
        QTRY_COMPARE(s->server->received.size(), 2);
        QCOMPARE(s->server->received[1].replacesId, s->server->received[0].id);
        // Zero means "no notification" in replacesId; without this check the comparison above
        // could pass with both values at zero.
        QVERIFY(s->server->received[0].id != 0);
        QCOMPARE(s->server->received[1].body, u"Newest news\nOlder news"_qs);
    }

    void noServiceGivesTheTrayBalloonWhoseClickOpensTheNewestItem() {
        // The bus is up but nobody holds the service's name, so the call fails and the notifier
        // has to fall back to the tray.
        auto s = setUp({}, false);
        s->notifier->announce(u"A Blog"_qs, twoNewItems);
        QTRY_COMPARE(s->tray.messages.size(), 1);
        QCOMPARE(s->tray.messages.first().caption, u"A Blog"_qs);
        QCOMPARE(s->tray.messages.first().text, u"Newest news\nOlder news"_qs);
        // The balloon has no separate actions, so its click does what "default" does: it opens the
        // newest item's link.
        s->tray.clickMessage();
        QCOMPARE(s->shell.opened, QStringList{u"http://blog.example/newest"_qs});
    }

    void noBusGivesTheTrayBalloonAndWithoutATrayNothing_data() {
        QTest::addColumn<bool>("trayAvailable");
        QTest::addColumn<int>("balloons");
        QTest::newRow("tray") << true << 1;
        QTest::newRow("no tray") << false << 0;
    }

    void noBusGivesTheTrayBalloonAndWithoutATrayNothing() {
        QFETCH(bool, trayAvailable);
        QFETCH(int, balloons);
        RecordingShellOpen shell;
        RecordingTrayIcon tray;
        // Set before the notifier is created, so it sees the same answer throughout its life.
        tray.available = trayAvailable;
        // A bus address where no bus listens.
        DBusNotifications client(QDBusConnection::connectToBus(u"unix:path=/nonexistent/bus"_qs, u"nobus"_qs));
        ChangeNotifier notifier(&client, tray, shell, [] {});
        notifier.announce(u"A Blog"_qs, twoNewItems);
        // A fixed wait is needed because one row expects no balloon: QTRY_COMPARE with zero would
        // succeed at once, before a late balloon could show up.
        QTest::qWait(50);
        QCOMPARE(tray.messages.size(), balloons);
    }
};

// D-Bus replies need an event loop but no display, so a core application is enough.
QTEST_GUILESS_MAIN(ChangeNotifierTest)
#include "tst_change_notifier.moc"
