#include "reader/main_window.h"
#include "tests/support/recording_platform.h"
#include "tests/support/scripted_transfer.h"
#include "web/modification_stamp.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

Q_DECLARE_METATYPE(watch::Verdict::Kind)

namespace {

const QString offlineBranding = QStringLiteral(TOVRIN_TEST_DATA_DIR "/loopback_branding.txt");
const QString sunday = QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT");
const QString monday = QStringLiteral("Mon, 07 Nov 1994 10:15:00 GMT");

ScriptedAnswer modifiedAt(const QString& lastModified, const QString& etag = {}) {
    ScriptedAnswer answer;
    answer.headers = {{QStringLiteral("Last-Modified"), lastModified}};
    if (!etag.isEmpty())
        answer.headers.append({QStringLiteral("ETag"), etag});
    return answer;
}

ScriptedAnswer status(int code, const QString& reason, const QList<QPair<QString, QString>>& headers = {}) {
    ScriptedAnswer answer;
    answer.status = code;
    answer.reason = reason;
    answer.headers = headers;
    return answer;
}

ScriptedAnswer failing(const QString& description) {
    ScriptedAnswer answer;
    answer.error = RuntimeError(RuntimeError::Domain::Curl, 7, description);
    return answer;
}

// A loaded main window whose watch talks to a scripted transfer; `first` answers the start-up check.
struct WatchedWindow {
    explicit WatchedWindow(const ScriptedAnswer& first) {
        auto scripted = std::make_unique<ScriptedTransfer>();
        transfer = scripted.get();
        transfer->answers = {first};
        stand_ins.transfer = std::move(scripted);
        window = std::make_unique<Form1>(stand_ins.platform(offlineBranding));
        window->Timer1->stop();
        window->Form_Load();
    }
    // The next tick's answer.
    void tick(const ScriptedAnswer& answer) {
        transfer->answers = {answer};
        window->Timer1_Timer();
    }
    QString stamp() const { return window->Labelx->text(); }

    RecordingPlatform stand_ins;
    ScriptedTransfer* transfer = nullptr;
    std::unique_ptr<Form1> window;
};

} // namespace

class WatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void stampIsTheTrimmedHeaderCutTo22Characters_data() {
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("stamp");
        QTest::newRow("HTTP date") << sunday << "Sun, 06 Nov 1994 08:49";
        QTest::newRow("other seconds, same stamp") << "Sun, 06 Nov 1994 08:49:59 GMT"
                                                   << "Sun, 06 Nov 1994 08:49";
        QTest::newRow("leading spaces") << "   " + sunday << "Sun, 06 Nov 1994 08:49";
        QTest::newRow("short text stays whole") << " 1994-11-06 "
                                                << "1994-11-06";
        QTest::newRow("missing header") << ""
                                        << "";
        QTest::newRow("64 KB of garbage") << QString(65536, QLatin1Char('x')) << QString(22, QLatin1Char('x'));
    }
    void stampIsTheTrimmedHeaderCutTo22Characters() {
        QFETCH(QString, header);
        QFETCH(QString, stamp);
        QCOMPARE(watch::modificationStamp(header), stamp);
    }

    void conditionalHeadersCarryOnlyValuesFitForAHeaderLine_data() {
        QTest::addColumn<QString>("lastModified");
        QTest::addColumn<QString>("etag");
        QTest::addColumn<QStringList>("sent");
        QTest::newRow("first check") << ""
                                     << "" << QStringList();
        QTest::newRow("both") << sunday << "\"v1\""
                              << QStringList{"If-Modified-Since: " + sunday, "If-None-Match: \"v1\""};
        QTest::newRow("line break") << sunday + "\r\nX-Evil: 1"
                                    << "\"v1\"" << QStringList{"If-None-Match: \"v1\""};
        QTest::newRow("non-ASCII") << QStringLiteral("Dé, 06 Nov") << "" << QStringList();
        QTest::newRow("too long") << QString(2000, QLatin1Char('x')) << "" << QStringList();
    }
    void conditionalHeadersCarryOnlyValuesFitForAHeaderLine() {
        QFETCH(QString, lastModified);
        QFETCH(QString, etag);
        QFETCH(QStringList, sent);
        QStringList lines;
        for (const auto& [name, value] : watch::conditionalHeaders({lastModified, etag}))
            lines << name + ": " + value;
        QCOMPARE(lines, sent);
    }

    void retryAfterIsReadAsSecondsOrADateAndCappedAtAnHour_data() {
        QTest::addColumn<QString>("retryAfter");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("seconds") << "120" << qint64(120);
        QTest::newRow("over an hour") << "86400" << qint64(3600);
        QTest::newRow("date 90 s ahead") << "Sun, 06 Nov 1994 08:51:07 GMT" << qint64(90);
        QTest::newRow("date in the past") << "Sun, 06 Nov 1994 08:00:00 GMT" << qint64(0);
        QTest::newRow("negative") << "-5" << qint64(0);
        QTest::newRow("garbage") << "soon" << qint64(0);
        QTest::newRow("absent") << "" << qint64(0);
    }
    void retryAfterIsReadAsSecondsOrADateAndCappedAtAnHour() {
        QFETCH(QString, retryAfter);
        QFETCH(qint64, seconds);
        const QDateTime now(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
        QCOMPARE(watch::retryDelay(retryAfter, now).count(), seconds);
    }

    void statusDecidesWhatAResponseMeans_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<watch::Verdict::Kind>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("200") << 200 << "OK" << watch::Verdict::Kind::Stamp << "";
        QTest::newRow("203") << 203 << "" << watch::Verdict::Kind::Stamp << "";
        QTest::newRow("304") << 304 << "Not Modified" << watch::Verdict::Kind::Unchanged << "";
        QTest::newRow("404") << 404 << "Not Found" << watch::Verdict::Kind::Failed << "The feed answered 404 Not Found";
        QTest::newRow("302 not followed")
            << 302 << "Found" << watch::Verdict::Kind::Failed << "The feed answered 302 Found";
        QTest::newRow("no reason") << 500 << "" << watch::Verdict::Kind::Failed << "The feed answered 500";
        QTest::newRow("503 with Retry-After") << 503 << "Service Unavailable" << watch::Verdict::Kind::Failed
                                              << "The feed answered 503 Service Unavailable; the next check waits "
                                                 "60 minutes";
        QTest::newRow("kilobytes of reason") << 500 << QString(5000, QLatin1Char('r')) << watch::Verdict::Kind::Failed
                                             << "The feed answered 500 " + QString(100, QLatin1Char('r'));
    }
    void statusDecidesWhatAResponseMeans() {
        QFETCH(int, code);
        QFETCH(QString, reason);
        QFETCH(watch::Verdict::Kind, kind);
        QFETCH(QString, error);
        const watch::Verdict verdict =
            watch::judge({code, reason, sunday, {}, QStringLiteral("3600")}, QDateTime::currentDateTimeUtc());
        QCOMPARE(verdict.kind, kind);
        QCOMPARE(verdict.error, error);
        if (kind == watch::Verdict::Kind::Stamp)
            QCOMPARE(verdict.stamp, QStringLiteral("Sun, 06 Nov 1994 08:49"));
    }

    void startUpShowsTheFirstStampWithoutBeeping() {
        WatchedWindow watched(modifiedAt(sunday));
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
        QCOMPARE(watched.stand_ins.beep.count, 0);
        QCOMPARE(watched.transfer->requests.at(0).url, QStringLiteral("127.0.0.1/feed.xml"));
        QCOMPARE(watched.transfer->cancelCalls, 1);
    }

    void aChangedStampBeepsTwiceAndTheSameStampAgainDoesNothing() {
        WatchedWindow watched(modifiedAt(sunday));
        watched.tick(modifiedAt(monday));
        QCOMPARE(watched.stand_ins.beep.count, 2);
        QCOMPARE(watched.stamp(), QStringLiteral("Mon, 07 Nov 1994 10:15"));
        watched.tick(modifiedAt(monday));
        watched.tick(modifiedAt(QStringLiteral("Mon, 07 Nov 1994 10:15:42 GMT")));
        QCOMPARE(watched.stand_ins.beep.count, 2);
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
        QCOMPARE(watched.transfer->cancelCalls, 4);
    }

    void aMissingHeaderAfterAStampCountsAsAChange() {
        WatchedWindow watched(modifiedAt(sunday));
        watched.tick(status(200, QStringLiteral("OK")));
        QCOMPARE(watched.stamp(), QString());
        QCOMPARE(watched.stand_ins.beep.count, 2);
    }

    void aStampIsShownAsPlainText() {
        WatchedWindow watched(modifiedAt(QStringLiteral("<img src=file:/x.png>")));
        QCOMPARE(watched.stamp(), QStringLiteral("<img src=file:/x.png>"));
        QCOMPARE(watched.window->Labelx->textFormat(), Qt::PlainText);
    }

    void aFailedFirstStampIsSilentAndTheFirstGoodCheckBeeps() {
        WatchedWindow watched(failing(QStringLiteral("Couldn't connect to server")));
        QCOMPARE(watched.stamp(), QStringLiteral("Label9"));
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
        watched.tick(modifiedAt(sunday));
        QCOMPARE(watched.stand_ins.beep.count, 2);
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
    }

    void checksAreConditionalAndA304KeepsTheStamp() {
        WatchedWindow watched(modifiedAt(sunday, QStringLiteral("\"v1\"")));
        const ScriptedTransfer::Request& first = watched.transfer->requests.at(0);
        QVERIFY(first.header(QStringLiteral("If-Modified-Since")).isEmpty());
        QVERIFY(first.known.lastModified.isEmpty() && first.known.etag.isEmpty());
        QVERIFY(first.header(QStringLiteral("Accept")).startsWith(QStringLiteral("application/rss+xml, ")));
        watched.tick(status(304, QStringLiteral("Not Modified")));
        const ScriptedTransfer::Request& check = watched.transfer->requests.at(1);
        QCOMPARE(check.header(QStringLiteral("If-Modified-Since")), sunday);
        QCOMPARE(check.header(QStringLiteral("If-None-Match")), QStringLiteral("\"v1\""));
        // A server that ignores both still costs no body: the transfer stops at this version's headers.
        QCOMPARE(check.known.lastModified, sunday);
        QCOMPARE(check.known.etag, QStringLiteral("\"v1\""));
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
        QCOMPARE(watched.stand_ins.beep.count, 0);
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
    }

    void aFailedCheckShowsOneBoxAndNeverBeeps_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("server fault") << status(500, QStringLiteral("Internal Server Error"))
                                      << "The feed answered 500 Internal Server Error";
        QTest::newRow("missing feed") << status(404, QStringLiteral("Not Found")) << "The feed answered 404 Not Found";
        QTest::newRow("transfer error") << failing(QStringLiteral("Couldn't connect to server"))
                                        << "Couldn't connect to server";
    }
    void aFailedCheckShowsOneBoxAndNeverBeeps() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, text);
        WatchedWindow watched(modifiedAt(sunday));
        watched.tick(answer);
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
        QCOMPARE(watched.stand_ins.messages.shown.at(0).text, text);
        QCOMPARE(watched.stand_ins.messages.shown.at(0).caption, QStringLiteral("Tovrin RSS"));
        QCOMPARE(watched.stand_ins.beep.count, 0);
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
        // The next tick checks as usual.
        watched.tick(modifiedAt(sunday));
        QCOMPARE(watched.transfer->requests.size(), 3);
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
    }

    void retryAfterHoldsBackTheNextChecks() {
        WatchedWindow watched(modifiedAt(sunday));
        watched.tick(status(503, QStringLiteral("Service Unavailable"), {{QStringLiteral("Retry-After"), "2"}}));
        QCOMPARE(watched.stand_ins.messages.shown.at(0).text,
                 QStringLiteral("The feed answered 503 Service Unavailable; the next check waits 2 seconds"));
        watched.tick(modifiedAt(sunday));
        QCOMPARE(watched.transfer->requests.size(), 2);
        QTest::qWait(2100);
        watched.tick(modifiedAt(sunday));
        QCOMPARE(watched.transfer->requests.size(), 3);
    }

    void aTickDuringACheckOrItsErrorBoxDoesNothing() {
        WatchedWindow watched(modifiedAt(sunday));
        ScriptedAnswer slow = status(503, QStringLiteral("Service Unavailable"));
        slow.during = [&] { watched.window->Timer1_Timer(); };
        watched.stand_ins.messages.onShow = [&] { watched.window->Timer1_Timer(); };
        watched.tick(slow);
        QCOMPARE(watched.transfer->requests.size(), 2);
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
    }

    void ticksGoOnAndBeepWhileTheWindowIsInTheTray() {
        WatchedWindow watched(modifiedAt(sunday));
        watched.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(watched.window.get()));
        watched.window->minimiseToTray();
        QTRY_VERIFY(!watched.window->isVisible());
        watched.transfer->answers = {modifiedAt(monday)};
        watched.window->Timer1->start(10);
        QTRY_COMPARE(watched.stand_ins.beep.count, 2);
        QVERIFY(!watched.window->isVisible());
    }
};

QTEST_MAIN(WatchTest)
#include "tst_watch.moc"
