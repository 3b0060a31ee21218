#include "common/runtime_error.h"
#include "reader/main_window.h"
#include "tests/support/hostile_server.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"
#include "tests/support/shared_folder.h"
#include "web/curl_internet_transfer.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

namespace {

// A main window whose watch asks the given address over the real transfer; its own timer is stopped.
struct WatchingWindow {
    explicit WatchingWindow(const QString& feedAddress)
        : window(std::make_unique<Form1>(stand_ins.platform())) {
        window->Timer1->stop();
        window->Label7->setText(feedAddress);
    }
    QString stamp() const { return window->Labelx->text(); }

    RecordingPlatform stand_ins;
    std::unique_ptr<Form1> window;
};

} // namespace

class WatchNetworkTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(loopback_.start());
        // The checks against the hostile server skip, one by one, when its script is missing.
        if (missingFromSharedFolder(QString::fromLatin1(hostileServerScript)).isEmpty())
            QVERIFY(hostile_.start());
    }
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
        watching.window->Timer1_Timer();
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
        QCOMPARE(watching.stand_ins.beep.count, 2);
        QVERIFY(watching.stand_ins.messages.shown.isEmpty());
        const QList<LoopbackRequest> requests = loopback_.requests();
        QCOMPARE(requests.size(), 2);
        QCOMPARE(requests.at(0).target, QByteArray("/feed.xml"));
        QCOMPARE(requests.at(1).header("If-Modified-Since"), lastModified);
        QCOMPARE(requests.at(1).header("If-None-Match"), QByteArray("\"v7\""));
        QCOMPARE(requests.at(1).header("User-Agent"), programUserAgent());
        QCOMPARE(requests.at(1).header("Accept"), feedAcceptHeader().toLatin1());
    }

    // The server answers every request in full; told the version it has, the transfer stops at the
    // headers that show that version again.
    void aServerIgnoringTheValidatorsCostsOnlyItsHeaders() {
        const QByteArray feed(1024 * 1024, 'x');
        loopback_.setRoute(
            "/feed.xml",
            {.body = feed, .headers = {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"ETag", "\"v7\""}}});
        CurlInternetTransfer transfer;
        const QString address = loopback_.hostAndPath("/feed.xml");
        QCOMPARE(transfer.OpenURL(address), feed);
        const InternetTransfer::KnownVersion known{transfer.GetHeader(QStringLiteral("Last-modified")),
                                                   transfer.GetHeader(QStringLiteral("ETag"))};
        QCOMPARE(transfer.OpenURL(address, {}, known), QByteArray());
        QCOMPARE(transfer.ResponseCode(), 200);
        QCOMPARE(transfer.GetHeader(QStringLiteral("ETag")), QStringLiteral("\"v7\""));
        QCOMPARE(transfer.OpenURL(address, {}, {known.lastModified, QStringLiteral("\"v6\"")}), feed);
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
        QTest::newRow("non-ASCII") << "/lastmod?stamp=nonascii" << QStringLiteral("M\u00f6n, 02 J\u00fcn 2025 10:00")
                                   << 2;
        QTest::newRow("control characters") << "/lastmod?stamp=ctl" << QStringLiteral("Mon, 02 Jun 2025\x01 10:0") << 2;
        QTest::newRow("duplicated") << "/lastmod?stamp=dup" << fixed << 2;
        QTest::newRow("folded") << "/header-obs-fold" << fixed << 2;
        QTest::newRow("new minute every request") << "/lastmod?stamp=tick"
                                                  << "Tue, 14 Nov 2023 22:15" << 4;
        QTest::newRow("304 without a question") << "/304"
                                                << "Label9" << 0;
        QTest::newRow("304 with a body") << "/304-body"
                                         << "Label9" << 0;
    }
    void hostileStampsFollowTheStampRule() {
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        QFETCH(QString, path);
        QFETCH(QString, stamp);
        QFETCH(int, beeps);
        WatchingWindow watching(hostile_.hostAndPath(path));
        watching.window->Timer1_Timer();
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stamp(), stamp);
        QCOMPARE(watching.stand_ins.beep.count, beeps);
        QVERIFY(watching.stand_ins.messages.shown.isEmpty());
    }

    void aServiceUnavailableWithRetryAfterIsReportedAndHoldsTheWatchBack() {
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        WatchingWindow watching(hostile_.hostAndPath("/status?code=503"));
        watching.window->Timer1_Timer();
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stand_ins.messages.shown.size(), 1);
        QCOMPARE(watching.stand_ins.messages.shown.at(0).text,
                 QStringLiteral("The feed answered 503 Status; the next check waits 60 minutes"));
        QCOMPARE(watching.stand_ins.beep.count, 0);
        QCOMPARE(hostile_.pathStats("/status").value("count").toInt(), 1);
    }

    void aRefusedConnectionIsReportedWithItsCause() {
        WatchingWindow watching(QStringLiteral("127.0.0.1:1/feed.xml"));
        watching.window->Timer1_Timer();
        QCOMPARE(watching.stand_ins.messages.shown.size(), 1);
        QVERIFY2(watching.stand_ins.messages.shown.at(0).text.contains(QStringLiteral("onnect")),
                 qPrintable(watching.stand_ins.messages.shown.at(0).text));
        QCOMPARE(watching.stamp(), QStringLiteral("Label9"));
    }

    void theTransferRefusesAHeaderThatWouldBreakItsLine() {
        loopback_.setRoute("/feed.xml", {.body = "feed"});
        CurlInternetTransfer transfer;
        QVERIFY_THROWS_EXCEPTION(RuntimeError, transfer.OpenURL(loopback_.hostAndPath("/feed.xml"),
                                                                {{"If-None-Match", "\"v1\"\r\nX-Injected: 1"}}));
        QVERIFY(loopback_.requests().isEmpty());
    }

    void checksNeverOverlapOnAServerSlowerThanTheTick() {
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        WatchingWindow watching(hostile_.hostAndPath("/lastmod?stamp=fixed&delay=20"));
        watching.window->Timer1->start(50);
        QTRY_VERIFY_WITH_TIMEOUT(watching.stand_ins.beep.count == 2, 120000);
        watching.window->Timer1->stop();
        QVERIFY(watching.stand_ins.messages.shown.isEmpty());
        const QJsonObject stats = hostile_.pathStats("/lastmod");
        QCOMPARE(stats.value("max_inflight").toInt(), 1);
    }

private:
    LoopbackServer loopback_;
    HostileServer hostile_;
};

QTEST_MAIN(WatchNetworkTest)
#include "tst_watch_network.moc"
