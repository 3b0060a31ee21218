#include "tests/support/scripted_transfer.h"
#include "web/change_watch.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"
#include "web/modification_stamp.h"

#include <QtTest>

Q_DECLARE_METATYPE(watch::Verdict::Kind)

using scripted::failing;
using scripted::modifiedAt;
using scripted::status;
using Kind = ChangeWatch::Outcome::Kind;

namespace {

const QString address = QStringLiteral("127.0.0.1/feed.xml");
const QString sunday = QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT");
const QString monday = QStringLiteral("Mon, 07 Nov 1994 10:15:00 GMT");

// A watch on a scripted transfer, checked the way the window does: against the stamp on show,
// which a new stamp replaces. `outcomes` holds what each check that ran found.
struct Watched {
    void check(const ScriptedAnswer& answer) {
        transfer.answers = {answer};
        watch.check(address, shown, [this](const ChangeWatch::Outcome& outcome) {
            outcomes.append(outcome);
            if (outcome.kind == Kind::NewStamp)
                shown = outcome.stamp;
            if (whileApplying)
                whileApplying();
        });
    }
    Kind lastKind() const { return outcomes.last().kind; }

    ScriptedTransfer transfer;
    ChangeWatch watch{transfer};
    QString shown = QStringLiteral("Label9");
    QList<ChangeWatch::Outcome> outcomes;
    std::function<void()> whileApplying;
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

    void eachAnsweredCheckComparesItsStampWithTheOneOnShow() {
        Watched watched;
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
        QCOMPARE(watched.outcomes.last().stamp, QStringLiteral("Sun, 06 Nov 1994 08:49"));
        QCOMPARE(watched.transfer.requests.at(0).url, address);
        watched.check(modifiedAt(QStringLiteral("Sun, 06 Nov 1994 08:49:59 GMT")));
        QCOMPARE(watched.lastKind(), Kind::NoChange);
        watched.check(modifiedAt(monday));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
        QCOMPARE(watched.outcomes.last().stamp, QStringLiteral("Mon, 07 Nov 1994 10:15"));
        // A missing header after a stamp counts as a change.
        watched.check(status(200, QStringLiteral("OK")));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
        QCOMPARE(watched.outcomes.last().stamp, QString());
        QCOMPARE(watched.transfer.cancelCalls, 4);
    }

    void checksAreConditionalAndA304IsNoChange() {
        Watched watched;
        watched.check(modifiedAt(sunday, QStringLiteral("\"v1\"")));
        const ScriptedTransfer::Request& first = watched.transfer.requests.at(0);
        QVERIFY(first.header(QStringLiteral("If-Modified-Since")).isEmpty());
        QVERIFY(first.known.lastModified.isEmpty() && first.known.etag.isEmpty());
        QCOMPARE(first.header(QStringLiteral("Accept")), feedAcceptHeader());
        watched.check(status(304, QStringLiteral("Not Modified")));
        const ScriptedTransfer::Request& check = watched.transfer.requests.at(1);
        QCOMPARE(check.header(QStringLiteral("If-Modified-Since")), sunday);
        QCOMPARE(check.header(QStringLiteral("If-None-Match")), QStringLiteral("\"v1\""));
        // A server that ignores both still costs no body: the transfer stops at this version's headers.
        QCOMPARE(check.known.lastModified, sunday);
        QCOMPARE(check.known.etag, QStringLiteral("\"v1\""));
        QCOMPARE(watched.lastKind(), Kind::NoChange);
        QCOMPARE(watched.shown, QStringLiteral("Sun, 06 Nov 1994 08:49"));
    }

    void aCheckCutShortByACloseReportsNothing() {
        Watched watched;
        ScriptedAnswer cancelled;
        cancelled.error = RuntimeError::userInterrupt();
        QVERIFY(isCancelledRequest(*cancelled.error));
        // A callback's own abort (a refused redirect) is a failure to report, not a cancel.
        QVERIFY(!isCancelledRequest(RuntimeError(RuntimeError::Domain::Curl, CURLE_ABORTED_BY_CALLBACK, {})));
        watched.check(cancelled);
        QCOMPARE(watched.lastKind(), Kind::NoChange);
        QCOMPARE(watched.shown, QStringLiteral("Label9"));
    }

    void aFailedCheckIsReportedAndTheNextCheckGoesOn_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("server fault") << status(500, QStringLiteral("Internal Server Error"))
                                      << "The feed answered 500 Internal Server Error";
        QTest::newRow("transfer error") << failing(QStringLiteral("Couldn't connect to server"))
                                        << "Couldn't connect to server";
    }
    void aFailedCheckIsReportedAndTheNextCheckGoesOn() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        Watched watched;
        watched.check(modifiedAt(sunday));
        watched.check(answer);
        QCOMPARE(watched.lastKind(), Kind::Failed);
        QCOMPARE(watched.outcomes.last().error, error);
        // A failed check ends without Cancel.
        QCOMPARE(watched.transfer.cancelCalls, 1);
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.transfer.requests.size(), 3);
        QCOMPARE(watched.lastKind(), Kind::NoChange);
    }

    void retryAfterHoldsBackTheNextChecks() {
        Watched watched;
        watched.check(modifiedAt(sunday));
        watched.check(status(503, QStringLiteral("Service Unavailable"), {{QStringLiteral("Retry-After"), "2"}}));
        QCOMPARE(watched.outcomes.last().error,
                 QStringLiteral("The feed answered 503 Service Unavailable; the next check waits 2 seconds"));
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.transfer.requests.size(), 2);
        QCOMPARE(watched.outcomes.size(), 2);
        QTest::qWait(2100);
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.transfer.requests.size(), 3);
    }

    void aCheckDuringACheckOrWhileItsOutcomeIsAppliedDoesNothing() {
        Watched watched;
        watched.check(modifiedAt(sunday));
        ScriptedAnswer slow = status(503, QStringLiteral("Service Unavailable"));
        slow.during = [&] { watched.check(modifiedAt(monday)); };
        watched.whileApplying = [&] { watched.check(modifiedAt(monday)); };
        watched.check(slow);
        QCOMPARE(watched.transfer.requests.size(), 2);
        QCOMPARE(watched.outcomes.size(), 2);
        QCOMPARE(watched.lastKind(), Kind::Failed);
    }
};

QTEST_MAIN(WatchTest)
#include "tst_watch.moc"
