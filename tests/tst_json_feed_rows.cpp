/*
 * Hands JSON Feed bodies to listFeedAnswer as if a server had answered with status 200, then
 * checks the rows or the failure that comes back. Three tables divide the ground: feeds that list
 * normally, feeds with a damaged value that must cost nothing but itself, and bodies that must be
 * refused whole. For the first two, rows are flattened into text lines, so a wrong cell shows up
 * in the comparison as a readable string.
 */
#include "feed/feed_listing.h"
#include "web/utf8_validation.h"

#include <QtTest>

namespace {

// A bare member without braces, to be spliced into the bodies below. As a QByteArray it also lets
// the literals around it be joined with +.
const QByteArray version = "\"version\":\"https://jsonfeed.org/version/1.1\"";

FeedListing listing(const QByteArray& body, const QByteArray& contentType = "application/feed+json") {
    FeedAnswer answer;
    answer.body = body;
    answer.contentType = contentType;
    answer.status = 200;
    return listFeedAnswer(answer, QStringLiteral("https://blog.example/feed.json"));
}

// Rows written one per line as "serial|title|date|link".
QStringList describe(const FeedListing& listing) {
    QStringList lines;
    const auto text = [](std::string_view cell) { return QString::fromUtf8(cell.data(), qsizetype(cell.size())); };
    // The three texts go into a single arg() call, so a title that itself contains something like
    // %3 is not filled in.
    for (const FeedRow& row : listing.rows)
        lines << QStringLiteral("%1|%2|%3|%4").arg(row.serial).arg(text(row.title), text(row.date), text(row.link));
    return lines;
}

} // namespace

// Lets the enum serve as a test data column; it has to stand at global scope, ahead of the
// addColumn and QFETCH that use it.
Q_DECLARE_METATYPE(FeedListing::Failure)

class JsonFeedRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachItemMakesOneRow_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("title, url resolved, date_published")
            << "{" + version +
                   ",\"title\":\"Blog\",\"items\":[{\"id\":\"1\",\"title\":\"Caf\\u00e9 &amp; "
                   "more\",\"url\":\"/posts/1\","
                   "\"date_published\":\"2025-06-01T10:00:00Z\",\"date_modified\":\"2025-06-09T10:00:00Z\"},"
                   "{\"id\":\"2\",\"url\":\"https://other.example/2\",\"date_modified\":\"2025-06-02T10:00:00Z\"}]}"
            << QByteArray("application/feed+json")
            << QStringList{u"1|Caf\u00e9 &amp; more|2025-06-01T10:00:00Z|https://blog.example/posts/1"_qs,
                           u"2||2025-06-02T10:00:00Z|https://other.example/2"_qs};
        // The version comes after the items, so they cannot be turned away for lack of one while
        // being read. In the title the newline and tab become one space, and the bell and the
        // outer spaces leave no trace.
        QTest::newRow("version 1 over http, after the items, served as text")
            << QByteArray(
                   "{\"items\":[{\"title\":\" A\\n\\tpost\\u0007 \"}],\"version\":\"http://jsonfeed.org/version/1\"}")
            << QByteArray("text/plain") << QStringList{u"1|A post||"_qs};
        // Titles and links nested in attachments or author must not fill the item's empty cells,
        // and the items array inside the feed's author must not add a row.
        QTest::newRow("only the item's own fields count")
            << "{" + version +
                   ",\"items\":[{\"title\":\"T\",\"attachments\":[{\"url\":\"https://cdn.example/a.mp3\","
                   "\"title\":\"A\"}],\"author\":{\"url\":\"https://me.example/\"},\"tags\":[\"x\"]}],"
                   "\"author\":{\"items\":[{\"title\":\"not an item\"}]}}"
            << QByteArray("application/json") << QStringList{u"1|T||"_qs};
        // With its values of the wrong kind left out, the first item is as empty as {}, so no rows
        // remain, yet the listing still counts as a success.
        QTest::newRow("values of another kind are left out, empty items make no row")
            << "{" + version + ",\"items\":[{\"title\":42,\"url\":null,\"date_published\":true},{},[],\"x\"]}"
            << QByteArray("application/json") << QStringList();
    }

    void eachItemMakesOneRow() {
        QFETCH(QByteArray, feed);
        QFETCH(QByteArray, contentType);
        QFETCH(QStringList, expected);
        const FeedListing listed = listing(feed, contentType);
        QVERIFY2(listed, qPrintable(listed.failureText()));
        QCOMPARE(describe(listed), expected);
    }

    // One string the parser would refuse, or one byte that is not UTF-8, spoils its own string and
    // nothing else; numbers, which no row needs, spoil nothing. The rows are always valid UTF-8.
    void aFaultyValueSpoilsOnlyItself_data() {
        QTest::addColumn<QByteArray>("feed");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QStringList>("expected");

        // The second title is a witness: its é is written as raw UTF-8 bytes, so a repair that
        // spilled over or reread the whole body in another encoding would alter it.
        const auto items = [](const QByteArray& first) {
            return "{" + version + ",\"items\":[{\"title\":\"" + first + "\"},{\"title\":\"Caf\xc3\xa9\"}]}";
        };
        const QString second = u"2|Caf\u00e9||"_qs;
        QTest::newRow("lone high surrogate")
            << items("a\\ud800b") << QByteArray() << QStringList{u"1|a\ufffdb||"_qs, second};
        QTest::newRow("high surrogate at the end")
            << items("a\\uD800") << QByteArray() << QStringList{u"1|a\ufffd||"_qs, second};
        QTest::newRow("high surrogate before another escape")
            << items("\\ud800\\u0041") << QByteArray() << QStringList{u"1|\ufffdA||"_qs, second};
        QTest::newRow("two high surrogates, then a low one")
            << items("\\ud800\\ud83d\\ude00") << QByteArray() << QStringList{u"1|\ufffd\U0001F600||"_qs, second};
        QTest::newRow("lone low surrogate")
            << items("a\\udc00b") << QByteArray() << QStringList{u"1|a\ufffdb||"_qs, second};
        QTest::newRow("an escaped backslash makes no escape")
            << items("a\\\\ud800") << QByteArray() << QStringList{u"1|a\\ud800||"_qs, second};
        // Even with no charset given, these bytes are not read as Latin-1, where they would be é
        // and è.
        QTest::newRow("a stray byte, unlabelled")
            << items("caf\xe9 cr\xe8me") << QByteArray() << QStringList{u"1|caf\ufffd cr\ufffdme||"_qs, second};
        QTest::newRow("a stray byte, labelled UTF-8")
            << items("caf\xe9") << QByteArray("application/feed+json; charset=utf-8")
            << QStringList{u"1|caf\ufffd||"_qs, second};
        // E2 80 begins a three-byte sequence, but the closing quote comes next. Taking the quote
        // as the third byte would let the string run on into the rest of the feed.
        QTest::newRow("a sequence cut by the quote, each of its bytes")
            << items("x\xe2\x80") << QByteArray() << QStringList{u"1|x\ufffd\ufffd||"_qs, second};
        // These numbers are well formed but many do not fit a double, whose largest value is about
        // 1.8e308. They must be passed over without being converted, unlike the malformed ones
        // further down, which fail the feed.
        QTest::newRow("numbers out of range, in and around the items")
            << "{" + version + ",\"n\":1e400,\"m\":-" + QByteArray(400, '9') +
                   ",\"items\":[{\"title\":\"T\",\"size\":12345678901234567890123456789e999},"
                   "{\"title\":\"U\",\"x\":[1E+309,0.5e-400,-0,3.25]}]}"
            << QByteArray() << QStringList{u"1|T||"_qs, u"2|U||"_qs};
        QTest::newRow("a byte-order mark before the object")
            << "\xef\xbb\xbf" + items("A") << QByteArray() << QStringList{u"1|A||"_qs, second};
    }

    void aFaultyValueSpoilsOnlyItself() {
        QFETCH(QByteArray, feed);
        QFETCH(QByteArray, contentType);
        QFETCH(QStringList, expected);
        const FeedListing listed = listing(feed, contentType);
        QVERIFY2(listed, qPrintable(listed.failureText()));
        QCOMPARE(describe(listed), expected);
        // The raw cells are checked because describe() decodes with fromUtf8, which replaces bad
        // bytes with U+FFFD itself and so would hide them.
        for (const FeedRow& row : listed.rows)
            QVERIFY(isValidUtf8(row.title) && isValidUtf8(row.date) && isValidUtf8(row.link));
    }

    void textThatIsNoJsonFeedSaysSo_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<FeedListing::Failure>("failure");

        // Sound JSON without a known version is NotAFeed; text that breaks the JSON grammar is
        // DoesNotParse, even when the version is right.
        QTest::newRow("JSON without a version")
            << QByteArray("{\"items\":[{\"title\":\"x\"}]}") << FeedListing::Failure::NotAFeed;
        QTest::newRow("another version") << QByteArray("{\"version\":\"2\",\"items\":[]}")
                                         << FeedListing::Failure::NotAFeed;
        QTest::newRow("cut short") << "{" + version + ",\"items\":[{\"title\":\"x\"},"
                                   << FeedListing::Failure::DoesNotParse;
        // A reader that called itself for each bracket would run out of stack here, so the depth
        // has to end in an ordinary failure.
        QTest::newRow("nested a million deep")
            << "{" + version + ",\"items\":[" + QByteArray(1000000, '[') << FeedListing::Failure::DoesNotParse;
        QTest::newRow("trailing garbage") << "{" + version + "} x" << FeedListing::Failure::DoesNotParse;
        for (const char* number : {"01", "1.", "-", "1e", "1e+", ".5", "1ee5", "--1"})
            QTest::newRow(qPrintable(u"a malformed number: %1"_qs.arg(QLatin1String(number))))
                << "{" + version + ",\"n\":" + number + ",\"items\":[]}" << FeedListing::Failure::DoesNotParse;
        // Two hex digits where four are required break the grammar, so this is not mended as a
        // lone surrogate is.
        QTest::newRow("a malformed escape")
            << "{" + version + ",\"items\":[{\"title\":\"\\u12\"}]}" << FeedListing::Failure::DoesNotParse;
    }

    void textThatIsNoJsonFeedSaysSo() {
        QFETCH(QByteArray, body);
        QFETCH(FeedListing::Failure, failure);
        const FeedListing listed = listing(body);
        QCOMPARE(listed.failure, failure);
        // The body that is cut short has a complete first item, and even that one must not be
        // handed out.
        QVERIFY(listed.rows.empty());
    }
};

QTEST_APPLESS_MAIN(JsonFeedRowsTest)
#include "tst_json_feed_rows.moc"
