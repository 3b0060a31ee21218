/*
 * Runs the main window against a loopback HTTP server and compares what it lists with what was
 * served. A test sets a route for /feed.xml, builds a Form1, puts the server's address in Label7
 * and then lists through Form_Load or listFeed. The helpers turn the rows and the link list into
 * plain strings to compare. The served feed and the expected rows are written by separate helpers
 * from the same numbers, so both sides must change together.
 */
#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "tests/support/loopback_server.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_paths.h"

#include <QLabel>
#include <QListWidget>
#include <QtTest>

namespace {

// Wraps body in a complete RSS document whose channel has a title and link of its own, so a reader
// that mixed channel fields with item fields would show wrong rows.
QByteArray channel(const QByteArray& body) {
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><rss version=\"2.0\"><channel><title>Blog</title>"
           "<link>http://blog.example/</link><description>About</description>" +
           body + "</channel></rss>";
}

// The day is written as "0" plus n, so n must stay between 1 and 9: item(3) is dated "Mon, 03 Jun
// 2025", and shownRow(3) builds the matching text.
QByteArray item(int n) {
    const QByteArray number = QByteArray::number(n);
    return "<item><title>Post " + number + "</title><link>http://blog.example/" + number + "</link><pubDate>Mon, 0" +
           number + " Jun 2025 10:00:00 GMT</pubDate></item>";
}

QByteArray items(int count) {
    QByteArray all;
    for (int n = 1; n <= count; ++n)
        all += item(n);
    return all;
}

// The list as "serial|title|date" lines and the link list, in the order shown.
QStringList shownRows(const Form1& window) {
    QStringList lines;
    const ItemListModel* model = window.itemList();
    for (int row = 0; row < model->rowCount(); ++row) {
        const ShownRow shown = model->rowAt(row);
        lines << QStringList{shown.serial, shown.title, shown.date}.join(u'|');
    }
    return lines;
}

QStringList links(const Form1& window) {
    QStringList entries;
    for (int i = 0; i < window.List2->count(); ++i)
        entries << window.List2->item(i)->text();
    return entries;
}

QString shownRow(int n) {
    return QStringLiteral("%1|Post %1|Mon, 0%1 Jun 2025 10:00:00 GMT").arg(n);
}

QStringList itemLinks(int count) {
    QStringList all;
    for (int n = 1; n <= count; ++n)
        all << QStringLiteral("http://blog.example/%1").arg(n);
    return all;
}

// The message stands in the serial column and the title and date are empty, hence the two closing
// bars.
const QString unavailable = QStringLiteral("Feed Unavailable||");

} // namespace

// The main window lists the feed that a real HTTP server on 127.0.0.1 serves.
class ListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs before the data functions, so the server's address is known when the Atom row asks for
    // server.url.
    void initTestCase() { QVERIFY(server.start()); }

    void startUpListsTheServedFeed_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QStringList>("rows");
        QTest::addColumn<QStringList>("linkList");

        const QByteArray xml = "application/rss+xml";
        QTest::newRow("three items") << 200 << xml << channel(items(3))
                                     << QStringList{shownRow(1), shownRow(2), shownRow(3)} << itemLinks(3);
        // If the channel's date or the image's link were counted as an item's, Post 1 would show
        // the wrong date or link.
        QTest::newRow("channel pubDate and image block shift nothing")
            << 200 << xml
            << channel("<pubDate>Sun, 01 Jun 2025 00:00:00 GMT</pubDate><image><title>Logo</title>"
                       "<link>http://blog.example/</link></image>" +
                       items(2))
            << QStringList{shownRow(1), shownRow(2)} << itemLinks(2);
        QTest::newRow("item without a link keeps its place in the link list")
            << 200 << xml << channel("<item><title>Post 1</title></item>" + item(2))
            << QStringList{u"1|Post 1|"_qs, shownRow(2)} << QStringList{QString(), u"http://blog.example/2"_qs};
        // A feed with no items is still a feed: it gives no rows, not the "Feed Unavailable" row,
        // and leaves no failure recorded.
        QTest::newRow("titles and no items") << 200 << xml << channel(QByteArray()) << QStringList() << QStringList();
        // The page holds something shaped like an item, yet nothing of it may reach the rows or
        // the link list.
        QTest::newRow("404 with an HTML page")
            << 404 << QByteArray("text/html")
            << QByteArray("<html><head><title>Not Found</title><link rel=\"icon\" href=\"/f.ico\"/></head>"
                          "<body><item><title>x</title><link>http://evil.example/</link></item></body></html>")
            << QStringList{unavailable} << QStringList();
        QTest::newRow("500 with a feed body")
            << 500 << xml << channel(items(1)) << QStringList{unavailable} << QStringList();
        QTest::newRow("not a feed") << 200 << QByteArray("text/plain") << QByteArray("hello")
                                    << QStringList{unavailable} << QStringList();
        // The bytes e9, 93 and 94 are not valid UTF-8 here; read as windows-1252 they are an
        // accented e and a pair of curly quotes, which the row expects.
        QTest::newRow("windows-1252 bytes in a feed labelled UTF-8")
            << 200 << QByteArray("text/xml; charset=utf-8")
            << channel("<item><title>Caf\xe9 \x93quoted\x94</title><link>http://blog.example/1</link></item>")
            << QStringList{u"1|Caf\u00e9 \u201cquoted\u201d|"_qs} << itemLinks(1);
        // In UTF-7, +ADw- and +AD4- mean the angle brackets. Decoded that way, the title would end
        // early and a second link element would appear; the row expects the characters shown as
        // they stand.
        QTest::newRow("a UTF-7 label turns no plain text into markup")
            << 200 << QByteArray("text/xml; charset=UTF-7")
            << channel("<item><title>Post+ADw-/title+AD4-+ADw-link+AD4-javascript:alert(1)+ADw-/link+AD4-</title>"
                       "<link>http://blog.example/1</link></item>")
            << QStringList{u"1|Post+ADw-/title+AD4-+ADw-link+AD4-javascript:alert(1)+ADw-/link+AD4-|"_qs}
            << itemLinks(1);
        // "posts/1" is resolved against /feed.xml, giving /posts/1 on the same server; the date is
        // shown just as the feed wrote it.
        QTest::newRow("Atom entry with a link relative to the feed's address")
            << 200 << QByteArray("application/atom+xml")
            << QByteArray("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Blog</title><entry><title>Post 1</title>"
                          "<link href=\"posts/1\"/><updated>2025-06-01T10:00:00Z</updated></entry></feed>")
            << QStringList{u"1|Post 1|2025-06-01T10:00:00Z"_qs} << QStringList{server.url(u"/posts/1"_qs)};
    }

    void startUpListsTheServedFeed() {
        QFETCH(int, status);
        QFETCH(QByteArray, contentType);
        QFETCH(QByteArray, body);
        QFETCH(QStringList, rows);
        QFETCH(QStringList, linkList);
        LoopbackRoute route;
        route.status = status;
        route.body = body;
        route.headers = {{"Content-Type", contentType}};
        server.setRoute(QStringLiteral("/feed.xml"), route);

        RecordingPlatform standIns;
        Form1 window(standIns.platform(brandingWithoutFeed));
        // The address goes in after the window is built and before Form_Load, which lists from it;
        // the record has no feed address to put in its place.
        window.Label7->setText(server.hostAndPath(QStringLiteral("/feed.xml")));
        window.Form_Load();
        QCOMPARE(shownRows(window), rows);
        QCOMPARE(links(window), linkList);
        QCOMPARE(standIns.shell.opened, QStringList());
        // The window keeps why there is no feed, and only then.
        QCOMPARE(window.lastListingFailure().isEmpty(), rows != QStringList{unavailable});
    }

    void unreachableServerShowsFeedUnavailable() {
        RecordingPlatform standIns;
        Form1 window(standIns.platform(brandingWithoutFeed));
        // Port 1 on the loopback address refuses the connection at once.
        window.Label7->setText(QStringLiteral("127.0.0.1:1/feed.xml"));
        window.Form_Load();
        QCOMPARE(shownRows(window), QStringList{unavailable});
        QCOMPARE(window.lastListingFailure(), u"Could not connect to 127.0.0.1."_qs);
        QCOMPARE(links(window), QStringList());
    }

    void refreshReplacesAndAppendAddsRows() {
        RecordingPlatform standIns;
        Form1 window(standIns.platform(brandingWithoutFeed));
        window.Label7->setText(server.hostAndPath(QStringLiteral("/feed.xml")));
        server.setRoute(QStringLiteral("/feed.xml"), LoopbackRoute{200, channel(items(3))});
        window.listFeed(true);
        server.setRoute(QStringLiteral("/feed.xml"), LoopbackRoute{200, channel(items(2))});
        // The argument chooses between replacing the rows (true) and adding to them (false). The
        // link list is replaced either way, so there are now five rows but two links, and the
        // serials start again at 1.
        window.listFeed(false);
        QCOMPARE(shownRows(window), (QStringList{shownRow(1), shownRow(2), shownRow(3), shownRow(1), shownRow(2)}));
        QCOMPARE(links(window), itemLinks(2));
        // The third row still has its own link, although the link list no longer holds it.
        QCOMPARE(window.itemList()->rowAt(2).link, u"http://blog.example/3"_qs);

        window.listFeed(true);
        QCOMPARE(shownRows(window), (QStringList{shownRow(1), shownRow(2)}));
        QCOMPARE(links(window), itemLinks(2));
    }

    void requestsTheFeedAddressOverHttp() {
        // The server is shared, so requests from earlier tests are dropped before first() is taken
        // to be this window's.
        server.reset();
        server.setRoute(QStringLiteral("/feed.xml"), LoopbackRoute{200, channel(items(1))});
        RecordingPlatform standIns;
        Form1 window(standIns.platform(brandingWithoutFeed));
        window.Label7->setText(server.hostAndPath(QStringLiteral("/feed.xml")));
        window.listFeed(true);
        const QList<LoopbackRequest> requests = server.requests();
        QVERIFY(!requests.isEmpty());
        QCOMPARE(requests.first().method, QByteArray("GET"));
        QCOMPARE(requests.first().target, QByteArray("/feed.xml"));
        QCOMPARE(requests.first().header("Accept"), feedAcceptHeader().toLatin1());
        QCOMPARE(requests.first().header("User-Agent"), programUserAgent());
    }

private:
    LoopbackServer server;
    // A record without a feed address: each test points Label7 at the server itself.
    const QString brandingWithoutFeed = test_paths::dataFile(QStringLiteral("branding_without_feed.txt"));
};

QTEST_MAIN(ListingTest)
#include "tst_listing.moc"
