/*
 * Runs CurlHttpRequest against a local server that misbehaves on request and checks how each
 * transfer ends: with a response, or with a RuntimeError whose code is compared with libcurl's own
 * error values. Most tests go through fetch(), which folds both endings into an Outcome, and hand
 * describe() of it to QVERIFY2 so that a failed check shows what happened. The two servers started
 * in initTestCase() serve the whole run, so a test that counts requests or needs a certain route
 * prepares that state itself. The proxy test is apart: it starts its own server and changes the
 * process environment while it runs.
 */
#include "common/runtime_error.h"
#include "tests/support/hostile_server.h"
#include "tests/support/public_stand_in_server.h"
#include "tests/support/shared_folder.h"
#include "web/curl_http_request.h"

#include <QJsonArray>
#include <QtTest>

#include <curl/curl.h>

using namespace std::chrono_literals;

namespace {

// Short time bounds, so that a request that must time out does so quickly.
const TransferLimits quickLimits{.connectTimeout = 1000ms, .totalTimeout = 1500ms, .lowSpeedTime = 1s};

// What a request ended in: a response with its status, or a RuntimeError with its code.
struct Outcome {
    // While this is false, fetch() leaves code at 0 and description empty, so a test may compare
    // those fields without looking here first.
    bool failed = false;
    int code = 0;
    // Stays 0 when open() or send() throws, since fetch() assigns it only after both have
    // returned.
    int status = 0;
    // Counts the UTF-16 units of the response text, not the bytes received.
    qsizetype bodySize = 0;
    QString description;
    qint64 elapsedMs = 0;
};

// Only RuntimeError becomes an Outcome; an exception of another type leaves the function and the
// test with it. The elapsed time is read after the try block, so it covers failures as well as
// responses.
Outcome fetch(const QString& url, const TransferLimits& limits = {}) {
    CurlHttpRequest request(limits);
    Outcome outcome;
    QElapsedTimer clock;
    clock.start();
    try {
        request.open(QStringLiteral("GET"), url);
        request.send();
        outcome.status = request.status();
        outcome.bodySize = request.responseText().size();
    } catch (const RuntimeError& error) {
        outcome.failed = true;
        outcome.code = error.code();
        outcome.description = error.description();
    }
    outcome.elapsedMs = clock.elapsed();
    return outcome;
}

// Sets an environment variable (unsets it for an empty value) while the object lives.
class EnvironmentSetting {
public:
    // The old value and its presence are read in the initializer list, before the body changes the
    // variable. The change is seen by the whole process, not just by the test that makes it.
    EnvironmentSetting(const char* name, const QByteArray& value)
        : name_(name)
        , before_(qgetenv(name))
        , wasSet_(qEnvironmentVariableIsSet(name)) {
        if (value.isEmpty())
            qunsetenv(name);
        else
            qputenv(name, value);
    }
    // Runs on an early return too, so a failing QVERIFY2 does not leave the setting behind for the
    // next row.
    ~EnvironmentSetting() {
        if (wasSet_)
            qputenv(name_, before_);
        else
            qunsetenv(name_);
    }
    // A copy would restore the variable a second time, possibly over a newer setting.
    EnvironmentSetting(const EnvironmentSetting&) = delete;
    EnvironmentSetting& operator=(const EnvironmentSetting&) = delete;

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals used
    // below do.
    const char* name_;
    QByteArray before_;
    // qgetenv() gives an empty array both for an unset variable and for an empty one; this flag
    // tells them apart when restoring.
    bool wasSet_;
};

// The description goes in last, so a percent sign followed by a digit inside it is not taken for a
// placeholder. The result is a QByteArray because QVERIFY2 wants a const char*, to which it
// converts.
QByteArray describe(const Outcome& outcome) {
    return (outcome.failed ? QStringLiteral("error %1: %2").arg(outcome.code).arg(outcome.description)
                           : QStringLiteral("status %1, %2 characters").arg(outcome.status).arg(outcome.bodySize))
        .toUtf8();
}

} // namespace

// Qt Test calls each private slot as a test and takes its rows from the slot of the same name
// ending in _data. QFETCH finds a column by the variable's name, so the two must be renamed
// together.
class HostileRequestsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Qt Test calls this before the tests and runs none of them if it fails, so they can use both
    // servers' ports without checking.
    void initTestCase() {
        REQUIRE_SHARED_FOLDER(QString::fromLatin1(hostileServerScript));
        QVERIFY(server_.start(true));
        QVERIFY(internet_.start());
    }

    void stalledTransfersEndAtTheirTimeBound_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("never answers") << "/hang";
        QTest::newRow("drips the body") << "/slow";
        QTest::newRow("drips the headers") << "/slow-headers";
        QTest::newRow("silent after the headers") << "/hang-after-headers";
        // Has no leading slash because it is a marker, not a path: the test swaps it for a URL on
        // the server's separate blackhole port.
        QTest::newRow("connect never completes") << "blackhole";
    }
    void stalledTransfersEndAtTheirTimeBound() {
        QFETCH(QString, path);
        const QString url = path == u"blackhole" ? QStringLiteral("http://127.0.0.1:%1/").arg(server_.blackholePort())
                                                 : server_.url(path);
        const Outcome outcome = fetch(url, quickLimits);
        // libcurl reports an expired connect limit, total limit and low-speed limit with this same
        // code, so it fits every row whichever limit ends the transfer.
        QVERIFY2(outcome.failed && outcome.code == CURLE_OPERATION_TIMEDOUT, describe(outcome));
        // More than five times the 1500 ms total limit, so a slow machine alone should not fail
        // the check.
        QVERIFY2(outcome.elapsedMs < 8000, describe(outcome));
    }

    // Relies on nothing listening on port 1 of this machine. The code check tells a refusal from a
    // timeout, which would end in CURLE_OPERATION_TIMEDOUT.
    void aRefusedConnectionFailsAtOnce() {
        const Outcome outcome = fetch(QStringLiteral("http://127.0.0.1:1/"));
        QVERIFY2(outcome.failed && outcome.code == CURLE_COULDNT_CONNECT, describe(outcome));
        QVERIFY2(outcome.elapsedMs < 3000, describe(outcome));
    }

    // Broken framing either fails, or (where libcurl trusts the announced length) gives no more
    // than the announced body; never a crash or a hang.
    void brokenResponsesFailOrStayWithinWhatWasAnnounced_data() {
        QTest::addColumn<QString>("path");
        // True demands an error; false accepts either an error or a response with a small body.
        QTest::addColumn<bool>("mustFail");
        QTest::newRow("reset mid-body") << "/reset" << true;
        QTest::newRow("reset before any byte") << "/reset-before" << true;
        QTest::newRow("closed with no reply") << "/close-empty" << true;
        QTest::newRow("short body") << "/short-body" << true;
        QTest::newRow("body longer than announced") << "/long-body" << false;
        QTest::newRow("duplicate Content-Length") << "/cl-dup" << false;
        QTest::newRow("chunk size not hex") << "/chunked-bad?kind=hex" << true;
        QTest::newRow("huge chunk size") << "/chunked-bad?kind=huge" << true;
        QTest::newRow("truncated chunk") << "/chunked-bad?kind=truncated" << true;
        QTest::newRow("chunk without CRLF") << "/chunked-bad?kind=no-crlf" << true;
        QTest::newRow("garbage status line") << "/bad-status?kind=garbage" << true;
        QTest::newRow("HTTP/0.9 reply") << "/bad-status?kind=http09" << true;
        QTest::newRow("status 999") << "/bad-status?kind=code999" << false;
        QTest::newRow("status without code") << "/bad-status?kind=nocode" << true;
        QTest::newRow("100 KB reason") << "/bad-status?kind=long-reason" << false;
        QTest::newRow("header without colon") << "/header-no-colon" << false;
        QTest::newRow("NUL in a header") << "/header-nul" << false;
        QTest::newRow("200 KB header") << "/huge-header" << true;
        QTest::newRow("bad gzip") << "/gzip-bad" << true;
        // libcurl ends a gzip stream cut at a member boundary without an error: the partial text then
        // fails to parse as a feed.
        QTest::newRow("truncated gzip") << "/gzip-truncated" << false;
        QTest::newRow("six stacked gzips") << "/gzip-chain?n=6" << true;
    }
    void brokenResponsesFailOrStayWithinWhatWasAnnounced() {
        QFETCH(QString, path);
        QFETCH(bool, mustFail);
        const Outcome outcome = fetch(server_.url(path));
        if (mustFail)
            QVERIFY2(outcome.failed, describe(outcome));
        QVERIFY2(outcome.failed || outcome.bodySize < 100'000, describe(outcome));
        QVERIFY2(outcome.failed || outcome.description.isEmpty(), describe(outcome));
        QVERIFY2(outcome.elapsedMs < 10'000, describe(outcome));
    }

    void errorStatusesAreResponsesWithTheirBody_data() {
        QTest::addColumn<int>("code");
        QTest::newRow("404") << 404;
        QTest::newRow("500") << 500;
        QTest::newRow("429") << 429;
        QTest::newRow("503") << 503;
    }
    // Uses the request directly because Outcome keeps only the length of the body, not its text.
    // If an error status were turned into an exception, it would leave this slot before the
    // comparisons.
    void errorStatusesAreResponsesWithTheirBody() {
        QFETCH(int, code);
        CurlHttpRequest request;
        request.open(QStringLiteral("GET"), server_.url(QStringLiteral("/status?code=%1").arg(code)));
        request.send();
        QCOMPARE(request.status(), code);
        QCOMPARE(request.responseText(), QStringLiteral("<html>status %1</html>").arg(code));
    }

    void redirectsStopAfterFive_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("code");
        QTest::addColumn<int>("status");
        // The cast is needed because a row's values must have exactly the column's type, and
        // CURLcode is an enum. A failed request has no status, hence the 0.
        QTest::newRow("loop") << "/redirect-loop" << int(CURLE_TOO_MANY_REDIRECTS) << 0;
        QTest::newRow("ping-pong") << "/redirect-pingpong" << int(CURLE_TOO_MANY_REDIRECTS) << 0;
        QTest::newRow("chain of 9") << "/redirect-chain?n=9" << int(CURLE_TOO_MANY_REDIRECTS) << 0;
        QTest::newRow("chain of 3") << "/redirect-chain?n=3" << 0 << 200;
        // With no target to follow, the 302 itself is the final response.
        QTest::newRow("302 without Location") << "/redirect-no-location" << 0 << 302;
    }
    void redirectsStopAfterFive() {
        QFETCH(QString, path);
        QFETCH(int, code);
        QFETCH(int, status);
        const Outcome outcome = fetch(server_.url(path));
        QVERIFY2(outcome.code == code && outcome.status == status, describe(outcome));
    }

    void redirectsLeaveOnlyForHttpAndHttps_data() {
        QTest::addColumn<QString>("path");
        for (const char* scheme : {"file", "ftp", "dict", "gopher", "scp", "js"})
            QTest::newRow(scheme) << QStringLiteral("/redirect-%1").arg(QLatin1String(scheme));
    }
    void redirectsLeaveOnlyForHttpAndHttps() {
        QFETCH(QString, path);
        const Outcome outcome = fetch(server_.url(path));
        // libcurl gives this code both for a scheme it knows but may not use here, such as ftp,
        // and for one it does not know, such as js.
        QVERIFY2(outcome.failed && outcome.code == CURLE_UNSUPPORTED_PROTOCOL, describe(outcome));
        // A missing key would also read as an empty array, so the spelling must match what the
        // server reports.
        QCOMPARE(server_.stats().value(QStringLiteral("canary_hits")).toArray().size(), 0);
    }

    // The hostile server stands for a service on the user's machine: any request of it shows in its
    // counters. A public server's redirect to it never reaches it, whichever way the address is written
    // and even over a connection an earlier request left open; a public server's redirect to itself is
    // followed as any other.
    void redirectsFromThePublicInternetNeverReachThisMachine_data() {
        QTest::addColumn<QString>("location"); // with the port of this machine's service and the public one's
        QTest::addColumn<bool>("connectionLeftOpen");
        QTest::addColumn<bool>("refused");
        QTest::newRow("to 127.0.0.1") << "http://127.0.0.1:{local}/canary/loopback" << false << true;
        QTest::newRow("to localhost") << "http://localhost:{local}/canary/localhost" << false << true;
        QTest::newRow("to 0.0.0.0, which reaches this machine")
            << "http://0.0.0.0:{local}/canary/zero" << false << true;
        // 127 * 16777216 + 1 = 2130706433, the four bytes 127, 0, 0, 1 read as one 32-bit number.
        QTest::newRow("to 127.0.0.1 written as one number")
            << "http://2130706433:{local}/canary/number" << false << true;
        QTest::newRow("over a connection left open") << "http://127.0.0.1:{local}/canary/kept" << true << true;
        QTest::newRow("to the public server itself") << "http://127.0.0.1:{public}/feed.xml" << false << false;
    }
    void redirectsFromThePublicInternetNeverReachThisMachine() {
        QFETCH(QString, location);
        QFETCH(bool, connectionLeftOpen);
        QFETCH(bool, refused);
        LoopbackRoute feed;
        feed.body = "<rss/>";
        internet_.setRoute(QStringLiteral("/feed.xml"), feed);
        // Each row holds one of the two placeholders; the other replacement changes nothing.
        location.replace(u"{local}"_qs, QString::number(server_.port()))
            .replace(u"{public}"_qs, QString::number(internet_.port()));
        internet_.redirect(QStringLiteral("/moved"), location);
        // One object makes both requests, so that a connection left by the first can be offered to
        // the second; fetch() would create a new object for each.
        CurlHttpRequest request(internet_.limits());
        if (connectionLeftOpen) {
            request.open(QStringLiteral("GET"), server_.url(QStringLiteral("/ok.xml")));
            request.send();
        }
        // Comes after the warm-up request, so the counters show only what following /moved causes.
        server_.resetStats();

        Outcome outcome;
        try {
            request.open(QStringLiteral("GET"), internet_.url(QStringLiteral("/moved")));
            request.send();
            outcome.status = request.status();
        } catch (const RuntimeError& error) {
            // The code is not copied here, so describe() prints "error 0" and the checks below go
            // by the description.
            outcome.failed = true;
            outcome.description = error.description();
        }
        // Checked before the rows part ways, so it also holds for the redirect that is followed.
        QCOMPARE(server_.stats().value(QStringLiteral("canary_hits")).toArray().size(), 0);
        if (!refused) {
            QVERIFY2(!outcome.failed && outcome.status == 200, describe(outcome));
            return;
        }
        QVERIFY2(outcome.failed, describe(outcome));
        // The colon and the space enclose the port, so that 8080 would not match inside 18080 or
        // 80801.
        QVERIFY2(outcome.description.startsWith(u"Refused a redirect from a server on the internet to ") &&
                     outcome.description.contains(QStringLiteral(":%1 ").arg(server_.port())),
                 describe(outcome));
    }

    // Through a proxy, every connection reaches the proxy on this machine, so the connected address
    // tells nothing: a redirect is judged by the host its address names. The proxy's log shows every
    // request that went out.
    void throughAProxyARedirectIsJudgedByTheHostItNames_data() {
        QTest::addColumn<QString>("origin");
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("refused");
        const QString publicName = QStringLiteral("http://feed.tovrin-test.example/moved");
        QTest::newRow("public name to 127.0.0.1") << publicName << "http://127.0.0.1:{local}/canary" << true;
        QTest::newRow("public name to localhost") << publicName << "http://localhost:{local}/canary" << true;
        QTest::newRow("public name to a private address") << publicName << "http://192.168.7.7/canary" << true;
        QTest::newRow("public name to the cloud metadata address")
            << publicName << "http://169.254.169.254/latest/meta-data/" << true;
        QTest::newRow("public name to the IPv6 loopback") << publicName << "http://[::1]:{local}/canary" << true;
        QTest::newRow("public name to 127.0.0.1 written as one number")
            << publicName << "http://2130706433:{local}/canary" << true;
        QTest::newRow("public name to another public name")
            << publicName << "http://other.tovrin-test.example/feed.xml" << false;
        QTest::newRow("a local address to another one") << "http://127.0.0.1:{local}/moved"
                                                        << "http://127.0.0.1:{local}/feed.xml" << false;
    }
    void throughAProxyARedirectIsJudgedByTheHostItNames() {
        QFETCH(QString, origin);
        QFETCH(QString, location);
        QFETCH(bool, refused);
        // A new proxy for each row starts with an empty log, which lets the test compare the whole
        // list of requests.
        PublicStandInServer proxy;
        QVERIFY(proxy.start());
        const QString localPort = QString::number(server_.port());
        origin.replace(u"{local}"_qs, localPort);
        location.replace(u"{local}"_qs, localPort);
        // A client sends an HTTP proxy the full URL as the request target, so routes are keyed by
        // whole URLs and the invented host names need no DNS lookup.
        proxy.redirect(origin, location);
        LoopbackRoute feed;
        feed.body = "<rss/>";
        // Refused targets get a route as well: if such a redirect were followed, it would be
        // answered and show in the log.
        proxy.setRoute(location, feed);
        // libcurl reads the proxy for http URLs from the lower-case name only. Being declared
        // after the proxy, the settings are undone before it is destroyed.
        const EnvironmentSetting httpProxy("http_proxy", proxy.url({}).toUtf8());
        const EnvironmentSetting noProxy("no_proxy", {});
        const EnvironmentSetting noProxyUpper("NO_PROXY", {});

        const Outcome outcome = fetch(origin);
        QStringList asked;
        for (const LoopbackRequest& request : proxy.requests())
            asked << QString::fromLatin1(request.target);
        if (!refused) {
            QVERIFY2(!outcome.failed && outcome.status == 200, describe(outcome));
            // The extra parentheses keep the preprocessor from splitting the macro's argument at
            // the comma inside the braces.
            QCOMPARE(asked, (QStringList{origin, location}));
            return;
        }
        QCOMPARE(asked, QStringList{origin});
        QVERIFY2(outcome.failed &&
                     outcome.description.startsWith(u"Refused a redirect from a server on the internet to "),
                 describe(outcome));
    }

    void hugeBodiesStopAtTheCapCountedAfterDecompression_data() {
        QTest::addColumn<QString>("path");
        QTest::newRow("64 MiB announced") << "/huge?mode=cl";
        QTest::newRow("64 MiB chunked") << "/huge?mode=chunked";
        QTest::newRow("64 MiB close-delimited") << "/huge?mode=close";
        QTest::newRow("endless") << "/infinite";
        QTest::newRow("gzip bomb") << "/bomb.gz";
    }
    void hugeBodiesStopAtTheCapCountedAfterDecompression() {
        QFETCH(QString, path);
        const Outcome outcome = fetch(server_.url(path));
        QVERIFY2(outcome.failed && outcome.code == CURLE_FILESIZE_EXCEEDED, describe(outcome));
        // The same text is expected whether the size was announced, as with 64 MiB against the cap
        // of 16, or only came to light while the body was being read or unpacked.
        QCOMPARE(outcome.description, QStringLiteral("Response larger than 16 MiB"));
        // Well under a second on an idle machine; the bound leaves room for a loaded one.
        QVERIFY2(outcome.elapsedMs < 10'000, describe(outcome));
    }

private:
    HostileServer server_;
    PublicStandInServer internet_;
};

// Supplies main(), which runs the tests on a single object. The moc include after it is needed
// because the Q_OBJECT class is defined in a .cpp file.
QTEST_MAIN(HostileRequestsTest)
#include "tst_hostile_requests.moc"
