#include "fuzz/properties.h"
#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "tests/support/hostile_server.h"
#include "tests/support/measured_process.h"
#include "tests/support/recording_platform.h"
#include "tests/support/shared_folder.h"
#include "web/curl_http_request.h"
#include "web/curl_internet_transfer.h"
#include "web/transfer_limits.h"
#include "window/link_policy.h"

#include <QItemSelectionModel>
#include <QJsonArray>
#include <QLabel>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

#include <memory>

using namespace std::chrono_literals;

namespace {

// Short time bounds, so that an answer that never comes or only drips ends the request quickly, yet
// a whole one (200,000 items) has time on a loaded machine under sanitizers; the other bounds (body
// cap, redirects, protocols) are the program's own.
TransferLimits quickLimits() {
    TransferLimits limits;
    limits.connectTimeout = 2000ms;
    limits.totalTimeout = 10'000ms;
    limits.lowSpeedTime = 2s;
    return limits;
}

constexpr int feedUnavailable = -1;
constexpr int anyNumber = -1;

// The main window started against one address of the hostile server, with every stand-in
// recording and the real web client and watch transfer behind it.
class StartedWindow {
public:
    StartedWindow(const QString& feedAddress, const QString& brandingFile, const QString& programFolder)
        : transfer_(quickLimits())
        , window(Platform{standIns.shell, standIns.beep, standIns.messages, standIns.tray, transfer_,
                          [] { return std::make_unique<CurlHttpRequest>(quickLimits()); }, brandingFile,
                          programFolder}) {
        window.Timer1->stop();
        // The record names no feed, so the listing and the watch ask the address given here.
        window.Label7->setText(feedAddress);
        window.Form_Load();
    }

    const ItemListModel& rows() const { return *window.itemList(); }

    // Clicks every row in turn and returns what reached the desktop.
    QStringList clickEveryRow() {
        for (int row = 0; row < rows().rowCount(); ++row) {
            window.ListView1->selectionModel()->select(rows().index(row, 0),
                                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            window.listview1_Click();
        }
        return standIns.shell.opened;
    }

    RecordingPlatform standIns;

private:
    CurlInternetTransfer transfer_;

public:
    Form1 window;
};

QStringList linksOf(const ItemListModel& rows) {
    QStringList links;
    for (int row = 0; row < rows.rowCount(); ++row)
        links << rows.rowAt(row).link;
    links.sort();
    return links;
}

QString describeRows(const ItemListModel& rows) {
    QStringList shown;
    for (int row = 0; row < qMin(rows.rowCount(), 5); ++row)
        shown << rows.rowAt(row).serial + u'|' + rows.rowAt(row).title.left(60);
    return QStringLiteral("%1 rows: %2").arg(rows.rowCount()).arg(shown.join(QStringLiteral("; ")));
}

} // namespace

// Every hostile answer of the shared server, met by the program as a user meets it: the start-up
// listing, the first stamp and one check of the watch, a click on every row and a sort on every
// column. Each ends as it must, within its bounds, and nothing unsafe reaches the desktop.
class HostileMatrixTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        QVERIFY(server_.start(true));
        QVERIFY(scratch_.isValid());
        brandingFile_ = scratch_.filePath(QStringLiteral("branding"));
        QFile branding(brandingFile_);
        QVERIFY(branding.open(QIODevice::WriteOnly));
        branding.write("editor@blog.example:Hostile Blog");
    }
    void init() { server_.resetStats(); }

    void everyAnswerEndsAsItMust_data() {
        QTest::addColumn<QString>("path");
        // Item rows listed, or feedUnavailable for the one row "Feed Unavailable".
        QTest::addColumn<int>("listed");
        // Whether the watch's check reports an error (one message box) or takes a stamp.
        QTest::addColumn<bool>("watchFails");
        // Addresses handed to the desktop when every row is clicked, or anyNumber.
        QTest::addColumn<int>("opened");
        // The first row's title, when it matters.
        QTest::addColumn<QString>("firstTitle");

        const auto failed = [](const char* name, const char* path) {
            QTest::newRow(name) << QString::fromLatin1(path) << feedUnavailable << true << 0 << QString();
        };
        // Sound headers over a body that is no feed: the listing fails, the watch reads its stamp.
        const auto badBody = [](const char* name, const char* path) {
            QTest::newRow(name) << QString::fromLatin1(path) << feedUnavailable << false << 0 << QString();
        };
        const auto listed = [](const char* name, const char* path, int rows, int opened = anyNumber,
                               const QString& firstTitle = {}) {
            QTest::newRow(name) << QString::fromLatin1(path) << rows << false << opened << firstTitle;
        };

        failed("1 never answers", "/hang?secs=20");
        failed("1 drips the body", "/slow?secs=20");
        failed("1 drips the headers", "/slow-headers?secs=20");
        failed("1 silent after the headers", "/hang-after-headers?secs=20");
        failed("2 connect never completes", "blackhole");
        failed("2 connection refused", "refused");
        failed("3 reset mid-body", "/reset");
        failed("3 reset before any byte", "/reset-before");
        failed("3 closed with no reply", "/close-empty");
        failed("3 short body", "/short-body");
        // libcurl ends these well with the body cut short: the parse fails.
        badBody("4 body longer than announced", "/long-body");
        badBody("4 duplicate Content-Length", "/cl-dup");
        failed("5 chunk size not hex", "/chunked-bad?kind=hex");
        failed("5 huge chunk size", "/chunked-bad?kind=huge");
        failed("5 truncated chunk", "/chunked-bad?kind=truncated");
        failed("5 chunk without CRLF", "/chunked-bad?kind=no-crlf");
        failed("5 garbage status line", "/bad-status?kind=garbage");
        failed("5 HTTP/0.9 reply", "/bad-status?kind=http09");
        failed("5 status 999", "/bad-status?kind=code999");
        failed("5 status without code", "/bad-status?kind=nocode");
        listed("5 100 KB reason", "/bad-status?kind=long-reason", 3);
        failed("5 header without colon", "/header-no-colon");
        failed("5 NUL in a header", "/header-nul");
        failed("5 200 KB header", "/huge-header");
        for (const char* code : {"404", "500"})
            failed(qPrintable(QStringLiteral("6 status %1").arg(QLatin1String(code))),
                   qPrintable(QStringLiteral("/status?code=%1").arg(QLatin1String(code))));
        // Their Retry-After (an hour) puts the watch's next check off: the tick in between asks nothing.
        for (const char* code : {"429", "503"})
            badBody(qPrintable(QStringLiteral("6 status %1 with Retry-After").arg(QLatin1String(code))),
                    qPrintable(QStringLiteral("/status?code=%1").arg(QLatin1String(code))));
        failed("7 redirect loop", "/redirect-loop");
        failed("7 redirect ping-pong", "/redirect-pingpong");
        failed("7 chain of 9 redirects", "/redirect-chain?n=9");
        listed("7 chain of 3 redirects", "/redirect-chain?n=3", 3, 3, QStringLiteral("First post"));
        failed("7 302 without Location", "/redirect-no-location");
        for (const char* scheme : {"file", "ftp", "dict", "gopher", "scp", "js"})
            failed(qPrintable(QStringLiteral("8 redirect to %1").arg(QLatin1String(scheme))),
                   qPrintable(QStringLiteral("/redirect-%1").arg(QLatin1String(scheme))));
        failed("9 64 MiB announced", "/huge?mode=cl");
        failed("9 64 MiB chunked", "/huge?mode=chunked");
        failed("9 64 MiB close-delimited", "/huge?mode=close");
        failed("9 endless body", "/infinite?secs=20");
        failed("9 gzip bomb", "/bomb.gz");
        failed("10 bad gzip", "/gzip-bad");
        badBody("10 truncated gzip", "/gzip-truncated");
        failed("10 six stacked gzips", "/gzip-chain?n=6");
        listed("11 200,000 items", "/many-items.xml?n=200000", 200000, anyNumber, QStringLiteral("item 0"));

        listed("15 external entities", "/xxe.xml", 2, 2, QStringLiteral("file:[&xfile;]"));
        listed("15 parameter entity", "/xxe-param.xml", 1, 1, QStringLiteral("param:[&leaked;]"));
        listed("15 external DTD", "/dtd-external.xml", 1, 1, QStringLiteral("dtd:[&leaked;]"));
        listed("16 billion laughs", "/billion-laughs.xml", 1, 1, QStringLiteral("&lol9;"));
        listed("16 quadratic blow-up", "/quadratic.xml", 1, 1);
        listed("17 nesting 100,000 deep", "/deep.xml", 1, 1, QStringLiteral("deep"));
        listed("17 nesting 1,000,000 deep", "/deep.xml?depth=1000000", 1, 1, QStringLiteral("deep"));
        listed("18 50,000 attributes", "/many-attrs.xml", 1, 1, QStringLiteral("attrs"));
        listed("18 duplicate attributes", "/dup-attrs.xml", 1, 1, QStringLiteral("dup"));
        listed("18 100 KB element name", "/long-name.xml", 1, 1, QStringLiteral("x"));
        listed("19 invalid UTF-8", "/badutf8.xml", 7, anyNumber, QStringLiteral("bad \u00c3( bytes 1"));
        listed("19 Latin-1 labelled UTF-8", "/encoding-latin1-mislabeled.xml", 1, 1,
               QStringLiteral("enc latin1-mislabeled caf\u00e9"));
        listed("19 NUL bytes", "/nul.xml", 2, anyNumber, QStringLiteral("beforeafter"));
        listed("19 control characters as references", "/ctl-charref.xml", 2, anyNumber,
               QStringLiteral("[2J[31mANSI via char refs"));
        badBody("20 not XML", "/not-xml");
        badBody("20 empty", "/empty");
        badBody("20 byte-order mark only", "/bom-only");
        badBody("20 truncated", "/truncated.xml");
        listed("20 two roots", "/two-roots.xml", 3, 3, QStringLiteral("First post"));
        listed("20 no items", "/no-items.xml", 0, 0);
        listed("20 UTF-8 labelled Latin-1", "/encoding-utf8-labeled-latin1.xml", 1, 1,
               QStringLiteral("enc utf8-labeled-latin1 caf\u00c3\u00a9"));
        listed("20 unknown encoding", "/encoding-unknown.xml", 1, 1, QStringLiteral("enc unknown caf\u00e9"));
        listed("20 UTF-16 declared, ASCII written", "/encoding-utf16-declared-ascii.xml", 1, 1,
               QStringLiteral("enc utf16-declared-ascii caf\u00e9"));
        listed("20 UTF-8 mark, UTF-16 declared", "/encoding-bom-mismatch.xml", 1, 1,
               QStringLiteral("enc bom-mismatch caf\u00e9"));
        listed("20 UTF-16LE with mark", "/encoding-utf16le-bom.xml", 1, 1, QStringLiteral("UTF-16 \u00e9\u6f22"));
        listed("20 UTF-32BE with mark", "/encoding-utf32be-bom.xml", 1, 1, QStringLiteral("UTF-32 \u00e9"));
        listed("21 text hazards", "/text-hazards.xml", 11, 11,
               QStringLiteral("<b>bold</b><img src=\"file:///etc/passwd\"> must show literally"));
        listed("22 hostile dates", "/dates.xml", 18, 18);
        // Relative links resolve against the feed's address: a local path or a scheme spoilt by white
        // space becomes an http address on the feed's own host, and only such ones open.
        listed("23 file links", "/file-link.xml", 6, 3);
        listed("23 script links", "/js-link.xml", 6, 1);
        listed("23 other schemes", "/scheme-link.xml", 10, 0);
        // Quotes, back-quotes and "$(" are refused; "|" and a lone "%" open percent-encoded.
        listed("23 shell metacharacters", "/shell-meta.xml", 6, 2);
        // Of the 45 link cases, absolute http(s) addresses with a host and no user-info open, and so
        // do the relative ones, resolved against the feed's address.
        listed("23 every link case", "/links.xml", 45, 17);
    }

    void everyAnswerEndsAsItMust() {
        QFETCH(QString, path);
        QFETCH(int, listed);
        QFETCH(bool, watchFails);
        QFETCH(int, opened);
        QFETCH(QString, firstTitle);

        QElapsedTimer clock;
        clock.start();
        StartedWindow started(feedAddress(path), brandingFile_, scratch_.path());
        const ItemListModel& rows = started.rows();
        if (listed == feedUnavailable) {
            QCOMPARE(rows.rowCount(), 1);
            QCOMPARE(rows.rowAt(0).serial, QStringLiteral("Feed Unavailable"));
        } else {
            QVERIFY2(rows.rowCount() == listed, qPrintable(describeRows(rows)));
        }
        if (!firstTitle.isNull())
            QCOMPARE(rows.rowAt(0).title, firstTitle);
        for (int row = 0; row < rows.rowCount(); ++row) {
            const QString fault = faultOfShown(rows.rowAt(row));
            QVERIFY2(fault.isEmpty(), qPrintable(fault));
        }
        // The first stamp runs under continue-on-error and never reaches the user.
        QVERIFY(started.standIns.messages.shown.isEmpty());

        started.window.Timer1_Timer();
        const QList<ShownMessage>& shown = started.standIns.messages.shown;
        QVERIFY2(shown.size() == (watchFails ? 1 : 0),
                 qPrintable(shown.isEmpty() ? QStringLiteral("no message") : shown.first().text));
        if (watchFails)
            QVERIFY(!shown.first().text.isEmpty());

        if (rows.rowCount() <= 1000) {
            const QStringList addresses = started.clickEveryRow();
            if (opened != anyNumber)
                QVERIFY2(addresses.size() == opened, qPrintable(addresses.join(u'\n')));
            for (const QString& address : addresses) {
                const QString fault = faultOfOpened(address);
                QVERIFY2(fault.isEmpty(), qPrintable(fault));
            }
        }
        const QStringList links = linksOf(rows);
        for (int column = 1; column <= 3; ++column) {
            started.window.ListView1_ColumnClick(column);
            QCOMPARE(linksOf(rows), links);
        }
        // Three requests, each within its time bound; the margin is for a loaded machine.
        QVERIFY2(clock.elapsed() < 3 * quickLimits().totalTimeout.count() + 15'000,
                 qPrintable(QString::number(clock.elapsed())));

        QCOMPARE(server_.stats().value(QStringLiteral("canary_hits")).toArray().size(), 0);
    }

    // The server counts a request in flight until its handler ends, which for a cut-off or stalled
    // answer is long after the client gave up: the listing, the first stamp and the check then
    // overlap in its counters. Checks in flight are counted here, on ticks far faster than a check.
    void theWatchNeverHasTwoChecksInFlight() {
        StartedWindow started(server_.hostAndPath(QStringLiteral("/hang?secs=20")), brandingFile_, scratch_.path());
        server_.resetStats();
        // Ticks far faster than a check can end: those that come while it waits must do nothing.
        started.standIns.messages.onShow = [&started] { started.window.Timer1->stop(); };
        started.window.Timer1->start(20);
        QTRY_COMPARE_WITH_TIMEOUT(started.standIns.messages.shown.size(), 1, 30'000);
        const QJsonObject stats = server_.pathStats(QStringLiteral("/hang"));
        QCOMPARE(stats.value(QStringLiteral("count")).toInt(), 1);
        QCOMPARE(stats.value(QStringLiteral("max_inflight")).toInt(), 1);
    }

    void hugeAnswersStayWithinMemory_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("9 64 MiB announced") << "/huge?mode=cl";
        QTest::newRow("9 64 MiB chunked") << "/huge?mode=chunked";
        QTest::newRow("9 64 MiB close-delimited") << "/huge?mode=close";
        QTest::newRow("9 endless body") << "/infinite?secs=20";
        QTest::newRow("9 gzip bomb (1 MiB to 1 GiB)") << "/bomb.gz";
    }

    // The rows tool fetches through the same web client as the window, in a process of its own
    // whose peak memory the kernel counts.
    void hugeAnswersStayWithinMemory() {
        QFETCH(QString, path);
        // What the tool costs for a small feed, in this build (sanitizers add their own share).
        const MeasuredRun small = fetchWithTheRowsTool(QStringLiteral("/ok.xml"));
        QCOMPARE(small.exitCode, 0);
        QVERIFY(small.peakResidentKiB > 0);
        const MeasuredRun run = fetchWithTheRowsTool(path);
        QVERIFY(run.started);
        QVERIFY(!run.timedOut);
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.standardOutput, QByteArray("{\"serial\":\"Feed Unavailable\",\"title\":\"\",\"date\":\"\","
                                                "\"link\":\"\"}\n"));
        // The body stops at its cap, counted after decompression: the body and a copy or two of it is
        // all it may cost, well short of the 64 MiB (or 1 GiB) sent.
        const long bodyCapKiB = TransferLimits().maxBodyBytes / 1024;
        QVERIFY2(
            run.peakResidentKiB < small.peakResidentKiB + 3 * bodyCapKiB,
            qPrintable(
                QStringLiteral("%1 KiB, %2 KiB for a small feed").arg(run.peakResidentKiB).arg(small.peakResidentKiB)));
        QCOMPARE(server_.stats().value(QStringLiteral("canary_hits")).toArray().size(), 0);
    }

private:
    // One fetch by the rows tool, its peak memory measured.
    MeasuredRun fetchWithTheRowsTool(const QString& path) const {
        return runMeasured(QStringLiteral(TOVRIN_ROWS_TOOL), {QStringLiteral("--url"), server_.url(path)}, 60'000);
    }

    QString feedAddress(const QString& path) const {
        if (path == u"blackhole")
            return QStringLiteral("127.0.0.1:%1/feed.xml").arg(server_.blackholePort());
        if (path == u"refused")
            return QStringLiteral("127.0.0.1:1/feed.xml");
        return server_.hostAndPath(path);
    }

    // What is wrong with the row as shown; empty when nothing is.
    static QString faultOfShown(const ShownRow& row) {
        try {
            for (const QString* cell : {&row.serial, &row.title, &row.date})
                properties::requireShownText(*cell);
        } catch (const properties::PropertyViolation& violation) {
            return QString::fromStdString(violation.what());
        }
        return {};
    }

    // What is wrong with an address handed to the desktop; empty when nothing is.
    static QString faultOfOpened(const QString& address) {
        if (openableLink(address) != address)
            return address + QStringLiteral(" is not an address the link policy lets open as it is");
        try {
            properties::requireSafeToOpen(address);
        } catch (const properties::PropertyViolation& violation) {
            return QString::fromStdString(violation.what());
        }
        return {};
    }

    HostileServer server_;
    QTemporaryDir scratch_;
    QString brandingFile_;
};

QTEST_MAIN(HostileMatrixTest)
#include "tst_hostile_matrix.moc"
