/*
 * Runs the feed watch over real HTTP against local servers, to check what goes over the wire and
 * what the user sees and hears. Most tests put a feed address into a shown main window, call its
 * timer handler by hand and compare the stamp, beeps and messages; two use the transfer directly.
 * One server plays back set routes and keeps the requests. The other is a script that sends odd
 * answers, and the tests that need it skip when the script is missing. Both run for the whole
 * class and are reset before each test.
 */
#include "common/runtime_error.h"
#include "reader/main_window.h"
#include "tests/support/hostile_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"
#include "tests/support/shared_folder.h"
#include "web/change_watch.h"
#include "web/curl_internet_transfer.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A shown main window whose watch asks the given address over the real transfer; its own timer is
// stopped.
struct WatchingWindow {
    // The window is built in the initialiser list from stand_ins, which works because stand_ins is
    // declared before it.
    explicit WatchingWindow(const QString& feedAddress)
        : window(std::make_unique<Form1>(stand_ins.platform())) {
        // From here on a check happens only when a test calls Timer1_Timer or starts the timer
        // again, so the number of requests is known.
        window->Timer1->stop();
        window->Label7->setText(feedAddress);
        window->show();
    }
    QString stamp() const { return window->Labelx->text(); }

    RecordingPlatform stand_ins;
    std::unique_ptr<Form1> window;
};

// The real transfer, noting the size of each document it read.
class MeasuredTransfer final : public InternetTransfer {
public:
    // Passes the call on and notes the size afterwards. A transfer that throws adds no entry, and
    // one stopped at the headers adds 0.
    QByteArray OpenURL(const QString& url, const RequestHeaders& requestHeaders = {},
                       const KnownVersion& known = {}) override {
        const QByteArray document = transfer_.OpenURL(url, requestHeaders, known);
        documentSizes << document.size();
        return document;
    }
    // The watch reads status and headers through these calls after OpenURL, so they have to reach
    // the same transfer that made the request.
    QString GetHeader(const QString& name) override { return transfer_.GetHeader(name); }
    QByteArray GetHeaderBytes(const QString& name) override { return transfer_.GetHeaderBytes(name); }
    int ResponseCode() const override { return transfer_.ResponseCode(); }
    QString ResponseReason() const override { return transfer_.ResponseReason(); }
    void Cancel() override { transfer_.Cancel(); }

    QList<qsizetype> documentSizes;

private:
    CurlInternetTransfer transfer_;
};

} // namespace

class WatchNetworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Starts each server once for the whole class. When the script is missing the hostile server
    // is not started and its port stays 0.
    void initTestCase() {
        QVERIFY(loopback_.start());
        // The checks against the hostile server skip, one by one, when its script is missing.
        if (missingFromSharedFolder(QString::fromLatin1(hostileServerScript)).isEmpty())
            QVERIFY(hostile_.start());
    }
    // Runs before each test, so routes and request counts from an earlier one do not leak in. Port
    // 0 means there is no hostile server to reset.
    void init() {
        loopback_.reset();
        if (hostile_.port() != 0)
            hostile_.resetStats();
    }

    void aCheckOfAnUnchangedFeedIsConditionalAndAnswered304() {
        const QByteArray lastModified = "Sun, 06 Nov 1994 08:49:37 GMT";
        loopback_.setRoute("/feed.xml", {.body = QByteArray(50000, 'x'),
                                         .headers = {{"Last-Modified", lastModified}, {"ETag", "\"v7\""}},
                                         .honorConditional = true});
        WatchingWindow watching(loopback_.hostAndPath("/feed.xml"));
        // The first call gets the full feed and stores its validators. The second sends them back,
        // and honorConditional makes the server answer 304.
        watching.window->Timer1_Timer();
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
        // The one new stamp beeps twice and the 304 adds none. The check retries because the beeps
        // may come after the handler returns.
        QTRY_COMPARE(watching.stand_ins.beep.count, 2);
        QVERIFY(watching.stand_ins.messages.shown.isEmpty());
        const QList<LoopbackRequest> requests = loopback_.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).target, QByteArray("/feed.xml"));
        QCOMPARE(requests.at(1).header("If-Modified-Since"), lastModified);
        QCOMPARE(requests.at(1).header("If-None-Match"), QByteArray("\"v7\""));
        QCOMPARE(requests.at(1).header("User-Agent"), programUserAgent());
        QCOMPARE(requests.at(1).header("Accept"), feedAcceptHeader().toLatin1());
    }

    // The server answers every request in full; told the version it has, the watch's next check
    // stops at the headers that show that version again, whatever bytes its validators hold.
    void aServerIgnoringTheValidatorsCostsOnlyItsHeaders_data() {
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<QByteArray>("etag");
        QTest::newRow("ASCII") << QByteArray("Sun, 06 Nov 1994 08:49:37 GMT") << QByteArray("\"v7\"");
        QTest::newRow("one Latin-1 byte") << QByteArray("M\xf6n, 02 Jun 2025 10:00:00 GMT") << QByteArray();
        QTest::newRow("UTF-8") << QByteArray("M\xc3\xb6n, 02 Jun 2025 10:00:00 GMT") << QByteArray();
        // The literal is split because a hex escape takes every hex digit that follows: unsplit,
        // the 7 would become part of the escape.
        QTest::newRow("an ETag with a Latin-1 byte") << QByteArray()
                                                     << QByteArray("\"v\xe9"
                                                                   "7\"");
    }
    void aServerIgnoringTheValidatorsCostsOnlyItsHeaders() {
        QFETCH(QByteArray, lastModified);
        QFETCH(QByteArray, etag);
        // One MiB, so a body that was read shows up clearly in the noted sizes.
        const QByteArray feed(1024 * 1024, 'x');
        LoopbackRoute route{.body = feed};
        // An empty column means the server does not send that header at all, which differs from
        // sending it empty.
        if (!lastModified.isEmpty())
            route.headers.append({"Last-Modified", lastModified});
        if (!etag.isEmpty())
            route.headers.append({"ETag", etag});
        loopback_.setRoute("/feed.xml", route);
        MeasuredTransfer transfer;
        ChangeWatch watch(transfer);
        const QString address = loopback_.hostAndPath("/feed.xml");
        QList<ChangeWatch::Outcome::Kind> outcomes;
        // "Label9" is passed as the text on show in all three rounds, so the later NoChange has to
        // come from the stored version and not from comparing stamps.
        for (int check = 0; check < 3; ++check)
            watch.check(address, QStringLiteral("Label9"),
                        [&](const ChangeWatch::Outcome& outcome) { outcomes << outcome.kind; });
        QCOMPARE(outcomes, (QList<ChangeWatch::Outcome::Kind>{ChangeWatch::Outcome::Kind::NewStamp,
                                                              ChangeWatch::Outcome::Kind::NoChange,
                                                              ChangeWatch::Outcome::Kind::NoChange}));
        // 1048576 bytes for the first check and 0 for the next two. This is compared before the
        // last request below, which adds an entry of its own.
        QCOMPARE(transfer.documentSizes, (QList<qsizetype>{feed.size(), 0, 0}));
        // Another version is read whole.
        QCOMPARE(transfer.OpenURL(address, {}, {lastModified + "x", etag + "x"}), feed);
    }

    void hostileStampsFollowTheStampRule_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("stamp");
        QTest::addColumn<int>("beeps");
        const QString fixed = QStringLiteral("Mon, 02 Jun 2025 10:00");
        // Two checks each: the first replaces "Label9" and beeps twice, the second finds the same stamp.
        QTest::newRow("fixed") << "/lastmod?stamp=fixed" << fixed << 2;
        QTest::newRow("garbage") << "/lastmod?stamp=garbage"
                                 << "not a date at all" << 2;
        QTest::newRow("empty") << "/lastmod?stamp=empty"
                               << "" << 2;
        QTest::newRow("missing") << "/lastmod?stamp=missing"
                                 << "" << 2;
        QTest::newRow("64 KB") << "/lastmod?stamp=long" << fixed << 2;
        // The cut counts characters, not bytes: this text has 22 characters, though each of its
        // two umlauts takes two bytes in UTF-8.
        QTest::newRow("non-ASCII") << "/lastmod?stamp=nonascii" << QStringLiteral("M\u00f6n, 02 J\u00fcn 2025 10:00")
                                   << 2;
        // The control character is kept and uses one of the 22 places, so the last digit of the
        // minute is cut off.
        QTest::newRow("control characters") << "/lastmod?stamp=ctl" << QStringLiteral("Mon, 02 Jun 2025\x01 10:0") << 2;
        QTest::newRow("duplicated") << "/lastmod?stamp=dup" << fixed << 2;
        QTest::newRow("folded") << "/header-obs-fold" << fixed << 2;
        // Both checks find a new stamp, so there are two beeps for each, four in all.
        QTest::newRow("new minute every request") << "/lastmod?stamp=tick"
                                                  << "Tue, 14 Nov 2023 22:15" << 4;
        // A 304 to a first check, which carried no condition, still means no change: the label
        // keeps its text and nothing beeps.
        QTest::newRow("304 without a question") << "/304"
                                                << "Label9" << 0;
        QTest::newRow("304 with a body") << "/304-body"
                                         << "Label9" << 0;
    }
    void hostileStampsFollowTheStampRule() {
        // Skips before a window is built, since there would be no server to ask.
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        QFETCH(QString, path);
        QFETCH(QString, stamp);
        QFETCH(int, beeps);
        WatchingWindow watching(hostile_.hostAndPath(path));
        watching.window->Timer1_Timer();
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stamp(), stamp);
        QTRY_COMPARE(watching.stand_ins.beep.count, beeps);
        QVERIFY(watching.stand_ins.messages.shown.isEmpty());
    }

    void aServiceUnavailableWithRetryAfterIsReportedAndHoldsTheWatchBack() {
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        WatchingWindow watching(hostile_.hostAndPath("/status?code=503"));
        watching.window->Timer1_Timer();
        // This call falls within the wait the first answer asked for, so it sends nothing. That is
        // why one message and one request are expected after two calls.
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stand_ins.messages.shown.size(), 1);
        QCOMPARE(watching.stand_ins.messages.shown.at(0).text,
                 QStringLiteral("The feed could not be checked: 127.0.0.1 answered 503 Service Unavailable; the "
                                "next check waits 60 minutes."));
        QCOMPARE(watching.stand_ins.beep.count, 0);
        QCOMPARE(hostile_.pathStats("/status").value("count").toInt(), 1);
    }

    void aFailedCheckIsToldInPlainWordsNamingTheFeedsHost_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("text");
        // Nothing is expected to listen on port 1, so the connection is refused. The message names
        // the host without the port.
        QTest::newRow("refused") << "127.0.0.1:1/feed.xml"
                                 << "The feed could not be checked: could not connect to 127.0.0.1.";
        QTest::newRow("not found") << "127.0.0.1:%1/none.xml"
                                   << "The feed could not be checked: 127.0.0.1 answered 404 Not Found.";
    }
    void aFailedCheckIsToldInPlainWordsNamingTheFeedsHost() {
        QFETCH(QString, address);
        QFETCH(QString, text);
        // Fills in the port, which is known only once the server runs. The first address has no %1
        // and comes out unchanged.
        WatchingWindow watching(address.arg(loopback_.port()));
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stand_ins.messages.shown.size(), 1);
        QCOMPARE(watching.stand_ins.messages.shown.at(0).text, text);
        // A failed check leaves the text on show alone.
        QCOMPARE(watching.stamp(), QStringLiteral("Label9"));
    }

    void theTransferRefusesAHeaderThatWouldBreakItsLine() {
        loopback_.setRoute("/feed.xml", {.body = "feed"});
        CurlInternetTransfer transfer;
        QVERIFY_THROWS_EXCEPTION(RuntimeError, transfer.OpenURL(loopback_.hostAndPath("/feed.xml"),
                                                                {{"If-None-Match", "\"v1\"\r\nX-Injected: 1"}}));
        // The exception has to come before anything is sent, so the server must not have seen a
        // request.
        QVERIFY(loopback_.requests().isEmpty());
    }

    void checksNeverOverlapOnAServerSlowerThanTheTick() {
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        WatchingWindow watching(hostile_.hostAndPath("/lastmod?stamp=fixed&delay=20"));
        // Here the real timer drives the checks. It ticks every 50 ms while the event loop runs,
        // so ticks can arrive while a request is still waiting for its answer.
        watching.window->Timer1->start(50);
        // The stamp is fixed, so only the first answered check beeps, twice. The limit of two
        // minutes leaves room for a slow server.
        QTRY_VERIFY_WITH_TIMEOUT(watching.stand_ins.beep.count == 2, 120000);
        watching.window->Timer1->stop();
        QVERIFY(watching.stand_ins.messages.shown.isEmpty());
        const QJsonObject stats = hostile_.pathStats("/lastmod");
        // The server's own count of requests open at the same time. A tick that started a second
        // check during the first would raise it to 2.
        QCOMPARE(stats.value("max_inflight").toInt(), 1);
    }

private:
    // Both servers live as long as the test object, so their ports stay the same from one test to
    // the next.
    LoopbackServer loopback_;
    HostileServer hostile_;
};

QTEST_MAIN(WatchNetworkTest)
#include "tst_watch_network.moc"
