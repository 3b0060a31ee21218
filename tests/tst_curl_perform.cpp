/*
 * Exercises performCurlRequest against a server on the loopback, so that no case depends on an
 * outside host. A test registers routes on the shared server_, builds a request with get(), runs
 * it on a CurlEasy of its own and checks the response or the requests the server recorded. Routes
 * must be set first, because the call returns only when the transfer has ended. Failures are
 * expected as a RuntimeError with curl's code, while an HTTP error status such as 404 is an
 * ordinary response.
 */
#include "common/runtime_error.h"
#include "tests/support/loopback_server.h"
#include "web/curl_perform.h"

#include <QtTest>

using namespace std::chrono_literals;

namespace {

CurlRequest get(const QString& url) {
    CurlRequest request;
    request.url = url.toUtf8();
    return request;
}

// A zlib stream, as Content-Encoding "deflate" carries it (qCompress puts the length in front).
QByteArray deflated(const QByteArray& data) {
    return qCompress(data, 9).mid(4);
}

} // namespace

class CurlPerformTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // When this check fails, Qt Test runs none of the test functions, so they can rely on a
    // listening server.
    void initTestCase() { QVERIFY(server_.start()); }
    // Qt Test calls this before each test function and each data row, so the checks on recorded
    // requests count from here.
    void init() { server_.reset(); }

    void theResponseHasItsStatusReasonHeadersAndBody() {
        server_.setRoute("/page", {.status = 404, .body = "gone", .headers = {{"X-Kind", "a"}, {"x-kind", "b"}}});
        CurlEasy easy;
        const CurlResponse response = performCurlRequest(easy, get(server_.url("/page")));
        QCOMPARE(response.status(), 404);
        QCOMPARE(response.headers.reason(), QByteArray("Not Found"));
        // Lookup ignores case, and the values of a repeated header are joined with ", " in the
        // order they arrived.
        QCOMPARE(response.headers.value("X-KIND"), QByteArray("a, b"));
        QCOMPARE(response.body, QByteArray("gone"));
    }

    void afterARedirectOnlyTheLastResponsesHeadersCount() {
        server_.setRoute("/old", {.status = 301, .headers = {{"Location", "/new"}, {"X-Old", "1"}}});
        server_.setRoute("/new", {.body = "here", .headers = {{"X-New", "2"}}});
        CurlEasy easy;
        const CurlResponse response = performCurlRequest(easy, get(server_.url("/old")));
        QCOMPARE(response.status(), 200);
        // A header that is absent reads as an empty value, so this shows that those of the 301
        // answer were dropped when the next response began.
        QCOMPARE(response.headers.value("X-Old"), QByteArray());
        QCOMPARE(response.headers.value("X-New"), QByteArray("2"));
        QCOMPARE(response.body, QByteArray("here"));
    }

    void anAddressWithoutSchemeIsFetchedOverHttp() {
        server_.setRoute("/feed", {.body = "feed"});
        CurlEasy easy;
        QCOMPARE(performCurlRequest(easy, get(server_.hostAndPath("/feed"))).body, QByteArray("feed"));
    }

    void methodHeadersAndBodyGoOnTheWire() {
        server_.setRoute("/submit", {.body = "ok"});
        CurlRequest request = get(server_.url("/submit"));
        request.method = "PUT";
        request.headers = {{"X-Token", "t"}};
        request.body = "payload";
        CurlEasy easy;
        performCurlRequest(easy, request);
        const QList<LoopbackRequest> seen = server_.requests();
        QCOMPARE(seen.size(), 1);
        QCOMPARE(seen[0].method, QByteArray("PUT"));
        QCOMPARE(seen[0].header("X-Token"), QByteArray("t"));
        QCOMPARE(seen[0].header("User-Agent"), programUserAgent());
        QVERIFY(programUserAgent().startsWith("Tovrin/") && programUserAgent().endsWith("/rss/)"));
        // With an Expect header, curl would hold the body back until the server sends an interim
        // answer or a wait runs out.
        QCOMPARE(seen[0].header("Expect"), QByteArray());
        QCOMPARE(seen[0].body, QByteArray("payload"));
    }

    void theProxyVariablesAreHonoured() {
        server_.setRoute("/via-proxy", {.body = "proxied"});
        // No name is looked up: the proxy, here the loopback server, receives the whole address.
        const QByteArray noProxy = qgetenv("no_proxy");
        const QByteArray upperNoProxy = qgetenv("NO_PROXY");
        // The lowercase name matters: curl ignores an uppercase HTTP_PROXY.
        qputenv("http_proxy", server_.url("/").toUtf8());
        // Either spelling could list hosts that bypass the proxy; the request would then try to
        // resolve feed.example instead of reaching the loopback server.
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
        // A guard rather than code at the end, because a failed QCOMPARE returns from the function
        // at once. The null check tells a variable that was unset from one that was set but empty.
        const auto restore = qScopeGuard([&] {
            qunsetenv("http_proxy");
            if (!noProxy.isNull())
                qputenv("no_proxy", noProxy);
            if (!upperNoProxy.isNull())
                qputenv("NO_PROXY", upperNoProxy);
        });
        CurlEasy easy;
        QCOMPARE(performCurlRequest(easy, get("http://feed.example/via-proxy")).body, QByteArray("proxied"));
        // A proxy is sent the absolute address as its target, where a server would see just
        // "/via-proxy". value(0) gives an empty request if none came, so the comparison fails
        // instead of reading out of range.
        QCOMPARE(server_.requests().value(0).target, QByteArray("http://feed.example/via-proxy"));
    }

    void aCertificateNoAuthorityVouchesForIsRefused() {
        QTemporaryDir scratch;
        const QString certificate = scratch.filePath("cert.pem");
        const QString key = scratch.filePath("key.pem");
        QProcess openssl;
        openssl.start("openssl",
                      {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj", "/CN=127.0.0.1",
                       "-addext", "subjectAltName=IP:127.0.0.1", "-keyout", key, "-out", certificate});
        QVERIFY(openssl.waitForFinished(60000) && openssl.exitCode() == 0);
        LoopbackServer tlsServer;
        QVERIFY(tlsServer.start(certificate, key));
        CurlEasy easy;
        try {
            performCurlRequest(easy, get(QStringLiteral("https://127.0.0.1:%1/").arg(tlsServer.port())));
            QFAIL("a self-signed certificate was accepted");
        } catch (const RuntimeError& error) {
            QCOMPARE(error.code(), int(CURLE_PEER_FAILED_VERIFICATION));
        }
    }

    void oneHandleReusesItsConnection() {
        server_.setRoute("/a", {.body = "a"});
        CurlEasy easy;
        performCurlRequest(easy, get(server_.url("/a")));
        performCurlRequest(easy, get(server_.url("/a")));
        // Starts at -1 so that a query that fails is not mistaken for the expected 0.
        long newConnections = -1;
        // Counts the connections opened by the last transfer alone, so 0 means that the second
        // request used the first one's connection.
        curl_easy_getinfo(easy.get(), CURLINFO_NUM_CONNECTS, &newConnections);
        QCOMPARE(newConnections, 0L);
    }

    // The server ignores the conditional headers and sends its whole megabyte each time.
    void aWholeAnswerOfTheKnownVersionIsReadOnlyToItsHeaders_data() {
        QTest::addColumn<QByteArray>("knownLastModified");
        QTest::addColumn<QByteArray>("knownEtag");
        QTest::addColumn<int>("status");
        QTest::addColumn<bool>("skipped");
        const QByteArray sunday = "Sun, 06 Nov 1994 08:49:37 GMT";
        QTest::newRow("both the same") << sunday << QByteArray("\"v1\"") << 200 << true;
        // A validator that is not known is left out of the comparison: the server's "v1" tag does
        // not count against a known date that matches.
        QTest::newRow("only a known date, the same") << sunday << QByteArray() << 200 << true;
        QTest::newRow("only a known tag, the same") << QByteArray() << QByteArray("\"v1\"") << 200 << true;
        // Every known validator must match; one that differs is enough for the body to be read,
        // whichever of the two it is.
        QTest::newRow("same date, new tag") << sunday << QByteArray("\"v0\"") << 200 << false;
        QTest::newRow("new date, same tag")
            << QByteArray("Sat, 05 Nov 1994 08:49:37 GMT") << QByteArray("\"v1\"") << 200 << false;
        // With nothing to compare, the answer must not pass as unchanged, or a first fetch would
        // come back without a body.
        QTest::newRow("nothing known") << QByteArray() << QByteArray() << 200 << false;
        // Matching headers on a 500 say nothing about the feed, so the error page is read in full.
        QTest::newRow("an error page with the same headers") << sunday << QByteArray("\"v1\"") << 500 << false;
    }
    void aWholeAnswerOfTheKnownVersionIsReadOnlyToItsHeaders() {
        QFETCH(QByteArray, knownLastModified);
        QFETCH(QByteArray, knownEtag);
        QFETCH(int, status);
        QFETCH(bool, skipped);
        const QByteArray body(1024 * 1024, 'x');
        server_.setRoute("/feed",
                         {.status = status,
                          .body = body,
                          .headers = {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"ETag", "\"v1\""}}});
        CurlRequest request = get(server_.url("/feed"));
        request.stopIfUnchanged = CurlRequest::KnownVersion{knownLastModified, knownEtag};
        CurlEasy easy;
        const CurlResponse response = performCurlRequest(easy, request);
        QCOMPARE(response.status(), status);
        QCOMPARE(response.bodySkipped, skipped);
        // A skipped body must be empty, not cut short: no part of it may reach the caller.
        QCOMPARE(response.body, skipped ? QByteArray() : body);
        QCOMPARE(response.headers.value("ETag"), QByteArray("\"v1\""));
    }

    void aRedirectIsFollowedBeforeTheKnownVersionIsLookedFor() {
        // The redirect itself carries the known tag "v1". A check made on its headers would stop
        // the transfer there, and the changed page behind it would be missed.
        server_.setRoute("/old", {.status = 302, .headers = {{"Location", "/new"}, {"ETag", "\"v1\""}}});
        server_.setRoute("/new", {.body = "new version", .headers = {{"ETag", "\"v2\""}}});
        CurlRequest request = get(server_.url("/old"));
        request.stopIfUnchanged = CurlRequest::KnownVersion{{}, "\"v1\""};
        CurlEasy easy;
        QCOMPARE(performCurlRequest(easy, request).body, QByteArray("new version"));
    }

    void bodiesOverTheCapFail_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("encoding");
        QTest::newRow("announced length") << QByteArray(4096, 'x') << QByteArray();
        // 1 MiB of zeros is about a kilobyte on the wire: only counting decoded bytes stops it.
        QTest::newRow("compressed, counted decoded") << deflated(QByteArray(1 << 20, '\0')) << QByteArray("deflate");
    }
    void bodiesOverTheCapFail() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, encoding);
        LoopbackRoute route{.body = body};
        if (!encoding.isEmpty())
            route.headers = {{"Content-Encoding", encoding}};
        server_.setRoute("/big", route);
        CurlEasy easy;
        try {
            // The announced body has 4096 bytes and the compressed one 1048576 after decoding,
            // both above this cap of 2048.
            performCurlRequest(easy, get(server_.url("/big")), TransferLimits{.maxBodyBytes = 2048});
            QFAIL("no error");
        } catch (const RuntimeError& error) {
            QCOMPARE(error.domain(), RuntimeError::Domain::Curl);
            // Both rows must end in the same code and text, so a caller need not know whether the
            // announced length or the count of decoded bytes broke the cap.
            QCOMPARE(error.code(), int(CURLE_FILESIZE_EXCEEDED));
            QCOMPARE(error.description(), QStringLiteral("Response larger than 2048 bytes"));
        }
    }

    void failuresCarryCurlsCodeAndAReadableCause_data() {
        QTest::addColumn<QString>("url");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("descriptionStart");
        QTest::newRow("refused") << "http://127.0.0.1:1/" << int(CURLE_COULDNT_CONNECT) << "Failed to connect";
        QTest::newRow("not http") << "ftp://127.0.0.1:1/" << int(CURLE_UNSUPPORTED_PROTOCOL) << "Protocol \"ftp\"";
        // Every text starts with the empty string, so for this row the check below asks only that
        // the description is not empty.
        QTest::newRow("malformed") << "http://" << int(CURLE_URL_MALFORMAT) << "";
    }
    void failuresCarryCurlsCodeAndAReadableCause() {
        QFETCH(QString, url);
        QFETCH(int, code);
        QFETCH(QString, descriptionStart);
        CurlEasy easy;
        try {
            performCurlRequest(easy, get(url));
            QFAIL("no error");
        } catch (const RuntimeError& error) {
            QCOMPARE(error.code(), code);
            QVERIFY2(error.description().startsWith(descriptionStart) && !error.description().isEmpty(),
                     qPrintable(error.description()));
        }
    }

    void aSilentServerEndsAtTheTimeBound() {
        // The answer is due after 5 seconds, ten times the limit of the request.
        server_.setRoute("/late", {.body = "late", .delayMs = 5000});
        CurlEasy easy;
        QElapsedTimer clock;
        clock.start();
        QVERIFY_THROWS_EXCEPTION(
            RuntimeError, performCurlRequest(easy, get(server_.url("/late")), TransferLimits{.totalTimeout = 500ms}));
        // Leaves a slow machine ample time beyond the 500 ms, yet stays under the 5000 ms delay,
        // so a call that waited for the answer cannot pass.
        QVERIFY(clock.elapsed() < 4000);
    }

private:
    // One server for all the tests, started once; the certificate test starts a second one of its
    // own because it needs TLS.
    LoopbackServer server_;
};

QTEST_MAIN(CurlPerformTest)
#include "tst_curl_perform.moc"
