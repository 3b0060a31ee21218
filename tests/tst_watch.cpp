/*
 * Checks how a feed watch tells a new version from an unchanged one and what it does when a check
 * fails. The first tests run tables through the plain rules: the stamp, the conditional headers,
 * the retry delay, the meaning of a status and the comparison of versions. The others run a
 * ChangeWatch on a scripted transfer, where a check sends a request, gets the scripted answer and
 * hands an outcome to a callback. The watch keeps the last version, a delay and the current outage
 * between checks, so the order of checks in a test matters.
 */
#include "tests/support/scripted_transfer.h"
#include "web/change_watch.h"
#include "web/curl_perform.h"
#include "web/feed_accept.h"
#include "web/modification_stamp.h"

#include <QtTest>

// Lets the verdict kind be a column of a data table, which passes through Qt's meta-type system.
Q_DECLARE_METATYPE(watch::Verdict::Kind)

using scripted::failing;
using scripted::modifiedAt;
using scripted::status;
using Kind = ChangeWatch::Outcome::Kind;

namespace {

// Written without a scheme. The watch passes it to the transfer unchanged, and the error texts
// expected below name its host.
const QString address = QStringLiteral("127.0.0.1/feed.xml");
// The first 22 characters are "Sun, 06 Nov 1994 08:49", so the stamp ends at the minute, and
// seconds and zone are cut off.
const QString sunday = QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT");
const QString monday = QStringLiteral("Mon, 07 Nov 1994 10:15:00 GMT");

// A watch on a scripted transfer, checked the way the window does: against the stamp on show,
// which a new stamp replaces. `outcomes` holds what each check that ran found.
struct Watched {
    // Scripts one answer and runs one check. When the watch holds the check back, the callback
    // does not run and outcomes keeps its length, which is how the tests tell a skipped check from
    // one that found no change.
    void check(const ScriptedAnswer& answer) {
        transfer.answers = {answer};
        watch.check(address, shown, [this](const ChangeWatch::Outcome& outcome) {
            outcomes.append(outcome);
            if (outcome.kind == Kind::NewStamp)
                shown = outcome.stamp;
            // Runs inside the callback, so a test can try to start another check before the watch
            // has finished with this outcome.
            if (whileApplying)
                whileApplying();
        });
    }
    // Needs at least one check that ran, since last() on an empty list is not allowed.
    Kind lastKind() const { return outcomes.last().kind; }

    // Declared before the watch, because members are built in this order and the watch is built on
    // the transfer.
    ScriptedTransfer transfer;
    ChangeWatch watch{transfer};
    // A text that is no stamp, standing for a label that no check has written to yet.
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
        // Trimming comes before cutting. Cut first, the three spaces would use up three of the 22
        // places and the stamp would end at "08".
        QTest::newRow("leading spaces") << "   " + sunday << "Sun, 06 Nov 1994 08:49";
        QTest::newRow("short text stays whole") << " 1994-11-06 "
                                                << "1994-11-06";
        QTest::newRow("missing header") << ""
                                        << "";
        // Input without a date is not rejected; it is only cut, so a huge header still gives a
        // short stamp.
        QTest::newRow("64 KB of garbage") << QString(65536, QLatin1Char('x')) << QString(22, QLatin1Char('x'));
    }
    void stampIsTheTrimmedHeaderCutTo22Characters() {
        QFETCH(QString, header);
        QFETCH(QString, stamp);
        QCOMPARE(watch::modificationStamp(header), stamp);
    }

    // Each value is judged by itself: an empty one gives no line, and an unfit one is dropped
    // without taking the other with it.
    void conditionalHeadersCarryOnlyValuesFitForAHeaderLine_data() {
        QTest::addColumn<QByteArray>("lastModified");
        QTest::addColumn<QByteArray>("etag");
        QTest::addColumn<QStringList>("sent");
        const QByteArray date = sunday.toLatin1();
        QTest::newRow("first check") << QByteArray() << QByteArray() << QStringList();
        QTest::newRow("both") << date << QByteArray("\"v1\"")
                              << QStringList{"If-Modified-Since: " + sunday, "If-None-Match: \"v1\""};
        // A line break inside the value would start a header line of its own in the request, so
        // the date is left out while the ETag is still sent.
        QTest::newRow("line break") << date + "\r\nX-Evil: 1" << QByteArray("\"v1\"")
                                    << QStringList{"If-None-Match: \"v1\""};
        // Bytes outside ASCII are left out whichever encoding they come from. The check then goes
        // out without that condition.
        QTest::newRow("UTF-8") << QByteArray("D\xc3\xa9, 06 Nov") << QByteArray() << QStringList();
        QTest::newRow("Latin-1") << QByteArray("D\xe9, 06 Nov") << QByteArray() << QStringList();
        QTest::newRow("too long") << QByteArray(2000, 'x') << QByteArray() << QStringList();
    }
    void conditionalHeadersCarryOnlyValuesFitForAHeaderLine() {
        QFETCH(QByteArray, lastModified);
        QFETCH(QByteArray, etag);
        QFETCH(QStringList, sent);
        QStringList lines;
        // Name and value are joined as they would stand in the request. The list comparison also
        // fixes the order, with If-Modified-Since first.
        for (const auto& [name, value] : watch::conditionalHeaders({lastModified, etag}))
            lines << name + ": " + value;
        QCOMPARE(lines, sent);
    }

    // The delay is a count of seconds or the distance from now to a date, kept between 0 and 3600.
    // Text that is neither gives 0, so the next check is not held back.
    void retryAfterIsReadAsSecondsOrADateAndCappedAtAnHour_data() {
        QTest::addColumn<QString>("retryAfter");
        QTest::addColumn<qint64>("seconds");
        QTest::newRow("seconds") << "120" << qint64(120);
        QTest::newRow("over an hour") << "86400" << qint64(3600);
        // This number is larger than a signed 64-bit integer can hold. It still has to count as a
        // very long wait and not as garbage, which would give 0.
        QTest::newRow("a number of 20 digits") << "12345678901234567890" << qint64(3600);
        QTest::newRow("zero") << "0" << qint64(0);
        // 08:51:07 less the 08:49:37 used as now is 90 seconds. The next two rows give the same
        // moment in the two older HTTP date forms.
        QTest::newRow("date 90 s ahead") << "Sun, 06 Nov 1994 08:51:07 GMT" << qint64(90);
        QTest::newRow("RFC 850 date 90 s ahead") << "Sunday, 06-Nov-94 08:51:07 GMT" << qint64(90);
        QTest::newRow("asctime date 90 s ahead") << "Sun Nov  6 08:51:07 1994" << qint64(90);
        QTest::newRow("asctime date with a two-digit day") << "Mon Nov 07 08:49:37 1994" << qint64(3600);
        QTest::newRow("date a day ahead") << "Mon, 07 Nov 1994 08:49:37 GMT" << qint64(3600);
        QTest::newRow("date in the past") << "Sun, 06 Nov 1994 08:00:00 GMT" << qint64(0);
        // The year has two digits. Read as 2094 the date would lie far ahead and give 3600; it has
        // to count as past and give 0.
        QTest::newRow("RFC 850 date a century back") << "Sunday, 06-Nov-94 08:00:00 GMT" << qint64(0);
        QTest::newRow("a date that does not exist") << "Thu, 31 Feb 1994 08:51:07 GMT" << qint64(0);
        QTest::newRow("a time that does not exist") << "Sun, 06 Nov 1994 25:51:07 GMT" << qint64(0);
        QTest::newRow("negative") << "-5" << qint64(0);
        // Only plain digits count as a number of seconds, so a sign makes the value unreadable
        // even where the amount would make sense.
        QTest::newRow("a number with a sign") << "+120" << qint64(0);
        QTest::newRow("garbage") << "soon" << qint64(0);
        QTest::newRow("absent") << "" << qint64(0);
    }
    void retryAfterIsReadAsSecondsOrADateAndCappedAtAnHour() {
        QFETCH(QString, retryAfter);
        QFETCH(qint64, seconds);
        // A fixed now keeps the date rows independent of the clock of the machine that runs them.
        const QDateTime now(QDate(1994, 11, 6), QTime(8, 49, 37), QTimeZone::utc());
        QCOMPARE(watch::retryDelay(retryAfter, now).count(), seconds);
    }

    // A 200 or 203 gives a stamp, a 304 means unchanged, and the other codes listed are failures
    // whose text names the host and the status.
    void statusDecidesWhatAResponseMeans_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::addColumn<watch::Verdict::Kind>("kind");
        QTest::addColumn<QString>("error");
        QTest::newRow("200") << 200 << "OK" << watch::Verdict::Kind::Stamp << "";
        QTest::newRow("203") << 203 << "" << watch::Verdict::Kind::Stamp << "";
        QTest::newRow("304") << 304 << "Not Modified" << watch::Verdict::Kind::Unchanged << "";
        QTest::newRow("404") << 404 << "Not Found" << watch::Verdict::Kind::Failed
                             << "blog.example answered 404 Not Found";
        QTest::newRow("302 not followed")
            << 302 << "Found" << watch::Verdict::Kind::Failed << "blog.example answered 302 Found";
        // A code without a known name gets its own wording, so that the text does not end in a
        // bare number.
        QTest::newRow("status without a name")
            << 599 << "" << watch::Verdict::Kind::Failed << "blog.example answered with status 599";
        QTest::newRow("503 with Retry-After") << 503 << "Service Unavailable" << watch::Verdict::Kind::Failed
                                              << "blog.example answered 503 Service Unavailable; the next check "
                                                 "waits 60 minutes";
    }
    void statusDecidesWhatAResponseMeans() {
        QFETCH(int, code);
        QFETCH(watch::Verdict::Kind, kind);
        QFETCH(QString, error);
        // The same Retry-After of 3600 goes in with each code, but only the 503 row expects a wait
        // in its text: 3600 seconds, told as 60 minutes. No reason text is passed, so the status
        // names come from the code alone.
        const watch::Verdict verdict = watch::judge({code, sunday.toLatin1(), {}, QStringLiteral("3600")},
                                                    QStringLiteral("blog.example"), QDateTime::currentDateTimeUtc());
        QCOMPARE(verdict.kind, kind);
        QCOMPARE(verdict.error, error);
        // The stamp is compared for this kind only; the other kinds are told by kind and error.
        if (kind == watch::Verdict::Kind::Stamp)
            QCOMPARE(verdict.stamp, QStringLiteral("Sun, 06 Nov 1994 08:49"));
    }

    void anotherVersionIsTheWholeValueOrTheETagChanged_data() {
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QByteArray>("beforeTag");
        QTest::addColumn<QByteArray>("now");
        QTest::addColumn<QByteArray>("nowTag");
        QTest::addColumn<bool>("another");
        // Two values that read as the same text are still two versions.
        QTest::newRow("a Latin-1 byte and its UTF-8 reading")
            << QByteArray("M\xf6n, 02 Jun 2025") << QByteArray() << QByteArray("M\xc3\xb6n, 02 Jun 2025")
            << QByteArray() << true;
        QTest::newRow("the same Latin-1 byte") << QByteArray("M\xf6n, 02 Jun 2025") << QByteArray()
                                               << QByteArray("M\xf6n, 02 Jun 2025") << QByteArray() << false;
        const QByteArray date = sunday.toLatin1(), none;
        QTest::newRow("same value") << date << none << date << none << false;
        // Both values give the stamp "Sun, 06 Nov 1994 08:49", yet they are two versions: the
        // comparison uses the whole value, not the cut text.
        QTest::newRow("seconds differ") << date << none << QByteArray("Sun, 06 Nov 1994 08:49:52 GMT") << none << true;
        QTest::newRow("spaces around") << date << none << "  " + date + " " << none << false;
        QTest::newRow("ETag differs") << date << QByteArray("\"a\"") << date << QByteArray("\"b\"") << true;
        // The ETags are compared only when both sides have one. A server that starts or stops
        // sending it has not changed the feed by that alone.
        QTest::newRow("ETag appears") << date << none << date << QByteArray("\"b\"") << false;
        QTest::newRow("ETag goes") << date << QByteArray("\"a\"") << date << none << false;
        QTest::newRow("only ETags, the same") << none << QByteArray("\"a\"") << none << QByteArray("\"a\"") << false;
    }
    void anotherVersionIsTheWholeValueOrTheETagChanged() {
        QFETCH(QByteArray, before);
        QFETCH(QByteArray, beforeTag);
        QFETCH(QByteArray, now);
        QFETCH(QByteArray, nowTag);
        QFETCH(bool, another);
        QCOMPARE(watch::isAnotherVersion({before, beforeTag}, {now, nowTag}), another);
    }

    void eachAnsweredCheckComparesTheWholeValueWithTheLastAnswer() {
        Watched watched;
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
        QCOMPARE(watched.outcomes.last().stamp, QStringLiteral("Sun, 06 Nov 1994 08:49"));
        QCOMPARE(watched.transfer.requests.at(0).url, address);
        // The same answer again: no change, because the first check stored the version it saw.
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.lastKind(), Kind::NoChange);
        // Seconds later in the same minute: the same stamp on show, yet another version.
        watched.check(modifiedAt(QStringLiteral("Sun, 06 Nov 1994 08:49:59 GMT")));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
        QCOMPARE(watched.outcomes.last().stamp, QStringLiteral("Sun, 06 Nov 1994 08:49"));
        watched.check(modifiedAt(monday));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
        QCOMPARE(watched.outcomes.last().stamp, QStringLiteral("Mon, 07 Nov 1994 10:15"));
        // A missing header after a stamp counts as a change.
        watched.check(status(200, QStringLiteral("OK")));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
        QCOMPARE(watched.outcomes.last().stamp, QString());
        // The five checks above were all answered, and each ended its transfer with one Cancel.
        QCOMPARE(watched.transfer.cancelCalls, 5);
    }

    void checksAreConditionalAndA304IsNoChange() {
        Watched watched;
        watched.check(modifiedAt(sunday, QStringLiteral("\"v1\"")));
        const ScriptedTransfer::Request& first = watched.transfer.requests.at(0);
        // The first check has no earlier answer to refer to, so it carries no condition and the
        // transfer is told no known version.
        QVERIFY(first.header(QStringLiteral("If-Modified-Since")).isEmpty());
        QVERIFY(first.known.lastModified.isEmpty() && first.known.etag.isEmpty());
        QCOMPARE(first.header(QStringLiteral("Accept")), feedAcceptHeader());
        watched.check(status(304, QStringLiteral("Not Modified")));
        const ScriptedTransfer::Request& check = watched.transfer.requests.at(1);
        // The whole header value goes back to the server, seconds included, and not the shorter
        // stamp that is on show.
        QCOMPARE(check.header(QStringLiteral("If-Modified-Since")), sunday);
        QCOMPARE(check.header(QStringLiteral("If-None-Match")), QStringLiteral("\"v1\""));
        // A server that ignores both still costs no body: the transfer stops at this version's headers.
        QCOMPARE(check.known.lastModified, sunday.toLatin1());
        QCOMPARE(check.known.etag, QByteArray("\"v1\""));
        QCOMPARE(watched.lastKind(), Kind::NoChange);
        // The 304 outcome leaves the stamp from the first check in place.
        QCOMPARE(watched.shown, QStringLiteral("Sun, 06 Nov 1994 08:49"));
    }

    void aCheckCutShortByACloseReportsNothing() {
        Watched watched;
        ScriptedAnswer cancelled;
        // Stands for the error a transfer ends with when it is cancelled from outside.
        cancelled.error = RuntimeError::userInterrupt();
        QVERIFY(isCancelledRequest(*cancelled.error));
        // A callback's own abort (a refused redirect) is a failure to report, not a cancel.
        QVERIFY(!isCancelledRequest(RuntimeError(RuntimeError::Domain::Curl, CURLE_ABORTED_BY_CALLBACK, {})));
        watched.check(cancelled);
        // The callback still runs, but with NoChange and not Failed, so the text on show stays and
        // no error is told.
        QCOMPARE(watched.lastKind(), Kind::NoChange);
        QCOMPARE(watched.shown, QStringLiteral("Label9"));
    }

    void aFailedCheckIsReportedAndTheNextCheckGoesOn_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("error");
        QTest::newRow("server fault") << status(500, QStringLiteral("Internal Server Error"))
                                      << "127.0.0.1 answered 500 Internal Server Error";
        // The transfer's own message names another machine and port. The expected text drops it
        // and names the feed's host, the only address the reader of the message knows.
        QTest::newRow("transfer error") << failing(QStringLiteral("Failed to connect to 10.0.0.8 port 3128"))
                                        << "could not connect to 127.0.0.1";
    }
    void aFailedCheckIsReportedAndTheNextCheckGoesOn() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, error);
        Watched watched;
        watched.check(modifiedAt(sunday));
        watched.check(answer);
        QCOMPARE(watched.lastKind(), Kind::Failed);
        // The one Cancel belongs to the first, answered check.
        QCOMPARE(watched.outcomes.last().error, error);
        // A failed check ends without Cancel.
        QCOMPARE(watched.transfer.cancelCalls, 1);
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.transfer.requests.size(), 3);
        // The failure did not erase the version from the first check, so the same answer is still
        // no change.
        QCOMPARE(watched.lastKind(), Kind::NoChange);
    }

    void retryAfterHoldsBackTheNextChecks() {
        Watched watched;
        watched.check(modifiedAt(sunday));
        watched.check(status(503, QStringLiteral("Service Unavailable"), {{QStringLiteral("Retry-After"), "2"}}));
        QCOMPARE(watched.outcomes.last().error,
                 QStringLiteral("127.0.0.1 answered 503 Service Unavailable; the next check waits 2 seconds"));
        watched.check(modifiedAt(sunday));
        // The third check falls within the two seconds: it sends no request and reports no
        // outcome, so both counts stay at 2.
        QCOMPARE(watched.transfer.requests.size(), 2);
        QCOMPARE(watched.outcomes.size(), 2);
        // A little longer than the 2 seconds asked for, so that the delay is over when the next
        // check starts.
        QTest::qWait(2100);
        watched.check(modifiedAt(sunday));
        QCOMPARE(watched.transfer.requests.size(), 3);
    }

    // An outage starts with the first failure and lasts until an answer. takeUnreportedOutage
    // gives true once per outage, so a caller can tell the user once, however many checks fail in
    // a row.
    void anOutageIsToldOnceAndEndsWithTheFirstAnsweredCheck() {
        Watched watched;
        watched.check(modifiedAt(sunday));
        QVERIFY(!watched.watch.outage());
        QVERIFY(!watched.watch.takeUnreportedOutage());
        watched.check(failing(QStringLiteral("Failed to connect")));
        QVERIFY(watched.watch.takeUnreportedOutage());
        watched.check(status(500, QStringLiteral("Internal Server Error")));
        // The second failure belongs to the outage already taken, so there is nothing new to tell,
        // but the stored error is now the later one.
        QVERIFY(!watched.watch.takeUnreportedOutage());
        QCOMPARE(watched.watch.outage()->error, QStringLiteral("127.0.0.1 answered 500 Internal Server Error"));
        // The five seconds leave room for a slow machine between the failure and this comparison.
        QVERIFY(qAbs(watched.watch.outage()->lastFailedAt.secsTo(QDateTime::currentDateTime())) < 5);
        // A 304 is an answer: the outage is over, and the next failure begins another.
        watched.check(status(304, QStringLiteral("Not Modified")));
        QVERIFY(!watched.watch.outage());
        watched.check(failing(QStringLiteral("Failed to connect")));
        QVERIFY(watched.watch.takeUnreportedOutage());
        // The version is the last answer's: a changed one after the outage is a change.
        watched.check(modifiedAt(monday));
        QCOMPARE(watched.lastKind(), Kind::NewStamp);
    }

    void aCheckDuringACheckOrWhileItsOutcomeIsAppliedDoesNothing() {
        Watched watched;
        watched.check(modifiedAt(sunday));
        // This 503 has no Retry-After and so sets no delay. What stops the nested checks is that a
        // check is still running, not a wait.
        ScriptedAnswer slow = status(503, QStringLiteral("Service Unavailable"));
        slow.during = [&] { watched.check(modifiedAt(monday)); };
        // Set after the first check, so it runs only when the slow answer's outcome is applied.
        watched.whileApplying = [&] { watched.check(modifiedAt(monday)); };
        watched.check(slow);
        // One request for each of the two outer checks. A nested check that ran would have added a
        // request and an outcome.
        QCOMPARE(watched.transfer.requests.size(), 2);
        QCOMPARE(watched.outcomes.size(), 2);
        QCOMPARE(watched.lastKind(), Kind::Failed);
    }
};

QTEST_MAIN(WatchTest)
#include "tst_watch.moc"
