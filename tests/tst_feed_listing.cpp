/*
 * Tests the two steps from a feed's address to its rows: fetching an answer, and listing what the
 * answer holds. The listing tests build their FeedAnswer by hand and need no network, so each
 * failure and each encoding can be set up exactly. The last test sends the web client to servers
 * on this machine and checks that status, body, content type and transfer failures arrive in the
 * fields that the hand-made answers fill.
 */
#include "web/feed_fetch.h"
#include "feed/feed_listing.h"
#include "tests/support/loopback_server.h"
#include "web/curl_http_request.h"
#include "web/xml_web.h"

#include <QStringEncoder>
#include <QTcpServer>
#include <QtTest>

#include <chrono>

// QtTest stores column values through Qt's meta-type system. The macro specialises a Qt template,
// so it has to stand outside any namespace and ahead of the first addColumn with this type.
Q_DECLARE_METATYPE(FeedListing::Failure)

namespace {

// A complete feed with one row, used both as a good body and as one that an error status must keep
// from being listed.
const QByteArray oneItem = "<rss version=\"2.0\"><channel><title>Blog</title>"
                           "<item><title>Post 1</title><link>http://blog.example/1</link></item></channel></rss>";

// An answer that did arrive, so failure stays unset. Only 404 gets a reason phrase; with any other
// status the phrase in the listing's text has to come from the number.
FeedAnswer answer(int status, const QByteArray& body, const QByteArray& contentType = {}) {
    FeedAnswer fetched;
    fetched.status = status;
    fetched.statusText = status == 404 ? QStringLiteral("Not Found") : QString();
    fetched.body = body;
    fetched.contentType = contentType;
    return fetched;
}

// A transfer that brought no answer; status and body keep their defaults.
FeedAnswer failed(TransferFailure::Kind kind, const QString& description = {}) {
    FeedAnswer fetched;
    fetched.failure = TransferFailure{kind, QStringLiteral("blog.example"), description};
    return fetched;
}

} // namespace

// What a listing says when there is no feed, and that it says it from the answer alone.
class FeedListingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void saysWhyThereIsNoFeed_data() {
        QTest::addColumn<FeedAnswer>("fetched");
        QTest::addColumn<FeedListing::Failure>("failure");
        QTest::addColumn<QString>("text");
        using Failure = FeedListing::Failure;
        using Kind = TransferFailure::Kind;

        // The listing's text is the description made into a sentence: a full stop is added, and
        // "could" in the next row gets a capital, while a host name at the start stays as it is.
        QTest::newRow("no answer in time") << failed(Kind::TimedOut, u"blog.example did not answer within 10 s"_qs)
                                           << Failure::NoAnswer << u"blog.example did not answer within 10 s."_qs;
        QTest::newRow("no connection") << failed(Kind::CouldNotConnect, u"could not connect to blog.example"_qs)
                                       << Failure::NoAnswer << u"Could not connect to blog.example."_qs;
        // The body is a good feed, yet the status decides and no rows are listed.
        QTest::newRow("error status, body not read")
            << answer(404, oneItem) << Failure::ErrorStatus << u"blog.example answered 404 Not Found."_qs;
        // The body is empty here too, but the result is ErrorStatus and not NothingFetched, so the
        // status has to be looked at before the body.
        QTest::newRow("error status without a reason")
            << answer(503, {}) << Failure::ErrorStatus << u"blog.example answered 503 Service Unavailable."_qs;
        QTest::newRow("empty body") << answer(200, {}) << Failure::NothingFetched << u"The server sent nothing."_qs;
        // Well-formed XML without a feed in it is told apart from text that is not XML at all,
        // which is the next row.
        QTest::newRow("XML that is no feed")
            << answer(200, "<html><p>hello</p></html>") << Failure::NotAFeed << u"The document is not a feed."_qs;
        QTest::newRow("not XML") << answer(200, "hello, world") << Failure::DoesNotParse
                                 << u"The document does not parse."_qs;
    }

    void saysWhyThereIsNoFeed() {
        QFETCH(FeedAnswer, fetched);
        QFETCH(FeedListing::Failure, failure);
        QFETCH(QString, text);
        const FeedListing listing = listFeedAnswer(fetched, u"http://blog.example/feed"_qs);
        QVERIFY(!listing);
        QCOMPARE(listing.failure, failure);
        QCOMPARE(listing.failureText(), text);
        // A failed listing must not carry rows, even when the body held some.
        QVERIFY(listing.rows.empty());
    }

    void theServersReasonPhraseIsNeverShown() {
        FeedAnswer fetched = answer(500, {});
        // Line breaks and 100000 further characters from the server: the exact comparison below
        // fails if any of it reaches the text.
        fetched.statusText = u"Internal\r\n"_qs + QString(100000, u'x');
        QCOMPARE(listFeedAnswer(fetched, u"http://blog.example/feed"_qs).failureText(),
                 u"blog.example answered 500 Internal Server Error."_qs);
    }

    void aFeedListsItsRowsInUtf8() {
        // The document declares no encoding, so the charset in the content type has to be used:
        // byte E9 is é in ISO-8859-1 and becomes C3 A9 in UTF-8. The item has no link and is
        // listed all the same.
        const FeedListing listing =
            listFeedAnswer(answer(200,
                                  "<rss><channel><title>B</title><item><title>Caf\xe9</title></item></channel>"
                                  "</rss>",
                                  "text/xml; charset=iso-8859-1"),
                           {});
        QVERIFY(listing);
        QVERIFY(listing.failureText().isEmpty());
        // Checked before rows[0] is read, which would be out of range in an empty list.
        QCOMPARE(listing.rows.size(), size_t(1));
        QCOMPARE(listing.rows[0].title, std::string_view("Caf\xc3\xa9"));
    }

    // A feed that names no encoding lists its titles in the one it is written in.
    void feedsInAnUndeclaredEncodingListTheirTitles_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("title");

        const auto feed = [](const QByteArray& title) {
            return "<rss version=\"2.0\"><channel><title>Blog</title><item><title>" + title +
                   "</title><link>http://blog.example/1</link></item></channel></rss>";
        };
        // The encoder writes no byte order mark unless asked to, and the declaration says UTF-16
        // without an order. The order can still be read from the opening "<?": 3C 00 3F 00 in
        // little-endian, 00 3C 00 3F in big-endian.
        const auto utf16 = [&feed](QStringConverter::Encoding encoding) {
            QStringEncoder encoder(encoding, QStringConverter::Flag::Stateless);
            // encode() returns a proxy that refers to the encoder and converts only when assigned,
            // so it is made a QByteArray here, while the local encoder still exists.
            return QByteArray(encoder.encode(u"<?xml version=\"1.0\" encoding=\"UTF-16\"?>"_qs +
                                             QString::fromUtf8(feed("Caf\xc3\xa9 \xe4\xb8\xad"))));
        };
        QTest::newRow("EUC-JP")
            << feed("\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xbf\xa5\xa4\xa5\xc8\xa5\xeb\xa4\xc7\xa4\xb9")
            << u"日本語のタイトルです"_qs;
        // The literal is split before "C" because C is a hexadecimal digit and would be read as
        // part of the \x83 escape. Several characters here have a second byte in the ASCII range,
        // such as 96 7B, written as \x96{.
        QTest::newRow("Shift_JIS") << feed("\x93\xfa\x96{\x8c\xea\x82\xcc\x83^\x83"
                                           "C\x83g\x83\x8b\x82\xc5\x82\xb7")
                                   << u"日本語のタイトルです"_qs;
        QTest::newRow("windows-1252") << feed("Caf\xe9 cr\xe8me") << u"Café crème"_qs;
        QTest::newRow("UTF-16LE without a mark") << utf16(QStringConverter::Utf16LE) << u"Café 中"_qs;
        QTest::newRow("UTF-16BE without a mark") << utf16(QStringConverter::Utf16BE) << u"Café 中"_qs;
    }

    void feedsInAnUndeclaredEncodingListTheirTitles() {
        QFETCH(QByteArray, body);
        QFETCH(QString, title);
        // The content type names no charset, so the encoding has to be found from the body itself.
        const FeedListing listing = listFeedAnswer(answer(200, body, "application/rss+xml"), {});
        QVERIFY2(listing, qPrintable(listing.failureText()));
        QCOMPARE(listing.rows.size(), size_t(1));
        QCOMPARE(QString::fromUtf8(listing.rows[0].title.data(), qsizetype(listing.rows[0].title.size())), title);
    }

    // The answer as the web client brings it back, from real servers on 127.0.0.1.
    void fetchesTheAnswerOrTheTransfersFailure() {
        LoopbackServer server;
        QVERIFY(server.start());
        server.setRoute(u"/feed.xml"_qs, LoopbackRoute{200, oneItem, {{"Content-Type", "application/rss+xml"}}});
        server.setRoute(u"/missing"_qs, LoopbackRoute{404, "<html>gone</html>", {}, "Not Found"});
        server.setRoute(u"/slow"_qs, LoopbackRoute{200, oneItem, {}, {}, 5000});
        using namespace std::chrono_literals;
        // This one object makes all four requests in turn, so a transfer that fails must leave it
        // fit for the next: the refused connection comes after the time-out.
        clsXMLWeb web(std::make_unique<CurlHttpRequest>(TransferLimits{.totalTimeout = 500ms}));

        const FeedAnswer fetched = fetchFeedAnswer(web, server.url(u"/feed.xml"_qs));
        QVERIFY(!fetched.failure);
        QCOMPARE(fetched.status, 200);
        QCOMPARE(fetched.body, oneItem);
        QCOMPARE(fetched.contentType, QByteArray("application/rss+xml"));

        // The answer keeps the server's own reason phrase; it is the listing's text that leaves it
        // out.
        const FeedAnswer missing = fetchFeedAnswer(web, server.url(u"/missing"_qs));
        QCOMPARE(missing.status, 404);
        QCOMPARE(missing.statusText, u"Not Found"_qs);

        const FeedAnswer slow = fetchFeedAnswer(web, server.url(u"/slow"_qs));
        // Checked first because the lines below reach into the failure, which is there only when
        // the transfer failed.
        QVERIFY(slow.failure);
        QCOMPARE(slow.failure->kind, TransferFailure::Kind::TimedOut);
        QCOMPARE(slow.failure->description, u"127.0.0.1 did not answer within 10 s"_qs);

        // A port that was just free: nothing listens there.
        QTcpServer closed;
        QVERIFY(closed.listen(QHostAddress::LocalHost));
        // Read before close(), since serverPort() gives 0 once the server no longer listens.
        const quint16 port = closed.serverPort();
        closed.close();
        const FeedAnswer refused = fetchFeedAnswer(web, u"http://127.0.0.1:%1/feed.xml"_qs.arg(port));
        QVERIFY(refused.failure);
        QCOMPARE(refused.failure->kind, TransferFailure::Kind::CouldNotConnect);
        QCOMPARE(refused.failure->host, u"127.0.0.1"_qs);
    }
};

// This main creates a QCoreApplication, which Qt's network classes need for their events and an
// appless main would not provide.
QTEST_GUILESS_MAIN(FeedListingTest)
#include "tst_feed_listing.moc"
