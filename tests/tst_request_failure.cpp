/*
 * Checks the sentences that describe a failed request: a transfer error told by its curl code, an
 * HTTP status told by its number, and the host that both sentences name, cut out of an address.
 * The table tests work in pairs: the _data function fills the rows, and the test of the same name
 * runs once for each row, fetching the columns by name.
 */
#include "common/runtime_error.h"
#include "web/request_failure.h"

#include <QtTest>

#include <curl/curl.h>

using namespace std::chrono_literals;

namespace {

// The expected sentences spell this name out, so changing it means changing the rows too.
const QString host = QStringLiteral("blog.example");

} // namespace

// The one table of plain words for failed requests, shared by the watch and the listing.
class RequestFailureTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Several of the curl texts carry a proxy address or a port that must not reach the reader.
    // The expected words name the requested host instead, so passing the text through would fail
    // the row.
    void aTransferErrorIsToldByItsCodeNeverByLibcurlsText_data() {
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("curlText");
        QTest::addColumn<QString>("words");
        QTest::newRow("refused, through a proxy")
            << int(CURLE_COULDNT_CONNECT) << "Failed to connect to 127.0.0.1 port 38002 after 0 ms"
            << "could not connect to blog.example";
        QTest::newRow("unknown host") << int(CURLE_COULDNT_RESOLVE_HOST) << "Could not resolve host: blog.example"
                                      << "blog.example could not be found";
        QTest::newRow("unknown proxy") << int(CURLE_COULDNT_RESOLVE_PROXY) << "Could not resolve proxy: 10.1.2.3"
                                       << "the proxy server for blog.example could not be found";
        // The 10 s in the words is the limit handed to transferWords below, not a number read from
        // the curl text; changing that argument changes this row.
        QTest::newRow("silent host") << int(CURLE_OPERATION_TIMEDOUT)
                                     << "Operation too slow. Less than 100 bytes/sec transferred the last 10 seconds"
                                     << "blog.example did not answer within 10 s";
        QTest::newRow("closed without a word") << int(CURLE_GOT_NOTHING) << "Empty reply from server"
                                               << "blog.example closed the connection without an answer";
        QTest::newRow("too large") << int(CURLE_FILESIZE_EXCEEDED) << "Response larger than 16 MiB"
                                   << "the answer of blog.example is too large";
        QTest::newRow("bad certificate") << int(CURLE_PEER_FAILED_VERIFICATION) << "SSL: no alternative name"
                                         << "the certificate of blog.example could not be verified";
        // A code without a sentence of its own falls back to libcurl's general name for it, "Login
        // denied". The address in the error's own text is still left out.
        QTest::newRow("code without words of its own") << int(CURLE_LOGIN_DENIED) << "Login denied at 10.1.2.3"
                                                       << "the request to blog.example failed (Login denied)";
    }
    void aTransferErrorIsToldByItsCodeNeverByLibcurlsText() {
        QFETCH(int, code);
        QFETCH(QString, curlText);
        QFETCH(QString, words);
        const RuntimeError error(RuntimeError::Domain::Curl, code, curlText);
        QCOMPARE(failure::transferWords(error, host, 10s), words);
    }

    // invalidArgument() is not a curl error, so its code must not be looked up among the curl
    // codes.
    void anErrorOfAnotherKindIsTheRequestNotMade() {
        QCOMPARE(failure::transferWords(RuntimeError::invalidArgument(), host, 10s),
                 QStringLiteral("the request to blog.example could not be made"));
    }

    void aStatusIsToldByItsStandardName_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QString>("words");
        QTest::newRow("404") << 404 << "blog.example answered 404 Not Found";
        QTest::newRow("503") << 503 << "blog.example answered 503 Service Unavailable";
        // With no name to add, the sentence takes another form, "answered with status 299", and
        // does not end in an empty name.
        QTest::newRow("no standard name") << 299 << "blog.example answered with status 299";
    }
    void aStatusIsToldByItsStandardName() {
        QFETCH(int, status);
        QFETCH(QString, words);
        QCOMPARE(failure::statusWords(status, host), words);
    }

    void theHostIsTakenFromAnAddressWithOrWithoutAScheme_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<QString>("host");
        QTest::newRow("as recorded") << "blog.example/feed.xml"
                                     << "blog.example";
        // Both the scheme and the port are dropped, leaving the bare host.
        QTest::newRow("with scheme and port") << "http://127.0.0.1:8080/feed.xml"
                                              << "127.0.0.1";
        QTest::newRow("host alone") << "blog.example"
                                    << "blog.example";
        // %31 is the percent-encoding of the digit 1, so the host comes out as 1.example. Left
        // encoded, %31 would also be a valid place marker for QString::arg.
        QTest::newRow("a host's %1 is no placeholder") << "%31.example/feed"
                                                       << "1.example";
    }
    void theHostIsTakenFromAnAddressWithOrWithoutAScheme() {
        QFETCH(QString, address);
        // This hides the constant of the same name; here the host differs from row to row.
        QFETCH(QString, host);
        QCOMPARE(failure::hostOf(address), host);
        // Puts the extracted host through the sentence as well, to show that it arrives there
        // unchanged.
        QCOMPARE(failure::statusWords(404, failure::hostOf(address)), host + QStringLiteral(" answered 404 Not Found"));
    }
};

QTEST_MAIN(RequestFailureTest)
#include "tst_request_failure.moc"
