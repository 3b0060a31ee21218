#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"
#include "tests/support/scripted_transfer.h"
#include "web/curl_http_request.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// The two stamps differ in the minutes because the window is given only the first 22 characters of
// a stamp, which leave out the seconds.
const QByteArray firstStamp = "Mon, 14 Dec 2026 10:00:00 GMT";
const QByteArray laterStamp = "Mon, 14 Dec 2026 10:05:00 GMT";

// The day argument holds the weekday and the day of the month, as in "Thu, 10"; the month, year
// and time are fixed. The link ends in the title in lower case, so "Damson" gives a link ending in
// damson.
QByteArray item(const QByteArray& title, const QByteArray& day) {
    return "<item><title>" + title + "</title><link>http://blog.example/" + title.toLower() + "</link><pubDate>" + day +
           " Dec 2026 08:00:00 GMT</pubDate></item>";
}

QByteArray feed(const QByteArray& items) {
    return "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Blog</title>" + items + "</channel></rss>";
}

const QByteArray twoItems = feed(item("Apple", "Thu, 10") + item("Banana", "Fri, 11"));
// Cherry stands before Damson although Damson is a day later. The expected text names Damson
// first, so it cannot come from simply keeping the document's order.
const QByteArray fourItems =
    feed(item("Cherry", "Sat, 12") + item("Damson", "Sun, 13") + item("Apple", "Thu, 10") + item("Banana", "Fri, 11"));

// The Last-Modified header carries the stamp that decides whether a check tells of a change.
LoopbackRoute feedRoute(const QByteArray& body, const QByteArray& stamp) {
    return {.body = body, .headers = {{"Content-Type", "application/rss+xml"}, {"Last-Modified", stamp}}};
}

} // namespace

// What the window tells of a change of the feed, with the watch's answer or a listing behind it.
class WindowNotificationsTest : public QObject {
    Q_OBJECT

    LoopbackServer loopback_;

    // A window that lists the feed and has seen its first stamp, its timer stopped.
    std::unique_ptr<Form1> listedWindow(const Platform& platform) {
        auto window = std::make_unique<Form1>(platform);
        // With the timer stopped a check runs only when a test calls Timer1_Timer(), so beeps and
        // requests cannot be added behind the test's back.
        window->Timer1->stop();
        window->Label7->setText(loopback_.hostAndPath(u"/feed.xml"_qs));
        // This listing is what the later feed is compared with: once Apple and Banana are known,
        // only Cherry and Damson are new.
        window->listFeed(true);
        // The first 22 characters of the stamp are "Mon, 14 Dec 2026 10:00".
        window->Labelx->setText(QString::fromLatin1(firstStamp.left(22)));
        return window;
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(loopback_.start()); }
    // Qt Test calls this before each test function, so every test has to set its own route.
    void init() { loopback_.reset(); }

    void aChangeTellsOfTheNewItemsFromTheWatchsOwnAnswer() {
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(twoItems, firstStamp));
        RecordingPlatform standIns;
        const auto window = listedWindow(standIns.platform());
        window->setWindowTitle(u"The Blog"_qs);
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(fourItems, laterStamp));
        // Counted after the first listing, so the difference further down is the cost of the check
        // alone.
        const qsizetype requestsBefore = loopback_.requests().size();

        window->Timer1_Timer();
        QCOMPARE(standIns.beep.count, 2);
        QCOMPARE(standIns.notifications.sent.size(), 1);
        QCOMPARE(standIns.notifications.sent.first().summary, u"The Blog"_qs);
        QCOMPARE(standIns.notifications.sent.first().body, u"Damson\nCherry"_qs);
        // One request did both jobs: the answer with the new stamp also brought the document with
        // the new titles. The list keeps its two rows, because telling of a change does not list
        // it.
        QCOMPARE(loopback_.requests().size(), requestsBefore + 1);
        QCOMPARE(window->itemList()->rowCount(), 2);
        QVERIFY(standIns.messages.shown.isEmpty());

        // The default action opens the link of Damson, the first title in the body.
        standIns.notifications.invoke(standIns.notifications.ids.first(), u"default"_qs);
        QCOMPARE(standIns.shell.opened, QStringList{u"http://blog.example/damson"_qs});

        // The same stamp again: no beep, no notification.
        window->Timer1_Timer();
        QCOMPARE(standIns.beep.count, 2);
        QCOMPARE(standIns.notifications.sent.size(), 1);
    }

    void aCheckWithoutTheDocumentListsTheFeedOnce() {
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(twoItems, firstStamp));
        RecordingPlatform standIns;
        ScriptedTransfer headersOnly;
        // This answer has a later stamp but no document, so the check learns that the feed has
        // changed and not what is new in it.
        headersOnly.answers = {{.headers = {{u"Last-Modified"_qs, QString::fromLatin1(laterStamp)}}}};
        // The members are given in the order Platform declares them. The watch gets the scripted
        // transfer, while the factory still makes real requests for listings.
        const auto window = listedWindow(Platform{standIns.shell,
                                                  standIns.beep,
                                                  standIns.messages,
                                                  standIns.tray,
                                                  headersOnly,
                                                  [] { return std::make_unique<CurlHttpRequest>(); },
                                                  {},
                                                  {},
                                                  &standIns.notifications});
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(fourItems, laterStamp));
        const qsizetype requestsBefore = loopback_.requests().size();

        window->Timer1_Timer();
        QCOMPARE(standIns.beep.count, 2);
        // The watch's own request went to the script, so the one counted here is the listing's
        // fetch.
        QCOMPARE(loopback_.requests().size(), requestsBefore + 1);
        QCOMPARE(standIns.notifications.sent.size(), 1);
        QCOMPARE(standIns.notifications.sent.first().body, u"Damson\nCherry"_qs);
    }

    void showWindowBringsTheWindowBackFromTheTray() {
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(twoItems, firstStamp));
        RecordingPlatform standIns;
        const auto window = listedWindow(standIns.platform());
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(fourItems, laterStamp));
        window->Timer1_Timer();
        QCOMPARE(standIns.notifications.sent.size(), 1);
        // The window has not been shown yet; without this check, finding it visible below would
        // prove nothing.
        QVERIFY(!window->isVisible());
        standIns.notifications.invoke(standIns.notifications.ids.first(), u"show-window"_qs);
        // The retrying form runs the event loop, so the window may appear after invoke() has
        // returned.
        QTRY_VERIFY(window->isVisible());
    }

    void withoutAServiceTheTrayBalloonTells() {
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(twoItems, firstStamp));
        RecordingPlatform standIns;
        // Capabilities that are absent altogether stand for a desktop without a notification
        // service.
        standIns.notifications.serviceCapabilities.reset();
        const auto window = listedWindow(standIns.platform());
        loopback_.setRoute(u"/feed.xml"_qs, feedRoute(fourItems, laterStamp));
        window->Timer1_Timer();
        QCOMPARE(standIns.beep.count, 2);
        QCOMPARE(standIns.tray.messages.size(), 1);
        QCOMPARE(standIns.tray.messages.first().text, u"Damson\nCherry"_qs);
        // The balloon takes the place of the notification; no message box may open as well.
        QVERIFY(standIns.messages.shown.isEmpty());
    }
};

QTEST_MAIN(WindowNotificationsTest)
#include "tst_window_notifications.moc"
