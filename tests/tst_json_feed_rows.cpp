#include "feed/feed_listing.h"

#include <QtTest>

namespace {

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
    for (const FeedRow& row : listing.rows)
        lines << QStringLiteral("%1|%2|%3|%4").arg(row.serial).arg(text(row.title), text(row.date), text(row.link));
    return lines;
}

} // namespace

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
        QTest::newRow("version 1 over http, after the items, served as text")
            << QByteArray(
                   "{\"items\":[{\"title\":\" A\\n\\tpost\\u0007 \"}],\"version\":\"http://jsonfeed.org/version/1\"}")
            << QByteArray("text/plain") << QStringList{u"1|A post||"_qs};
        QTest::newRow("only the item's own fields count")
            << "{" + version +
                   ",\"items\":[{\"title\":\"T\",\"attachments\":[{\"url\":\"https://cdn.example/a.mp3\","
                   "\"title\":\"A\"}],\"author\":{\"url\":\"https://me.example/\"},\"tags\":[\"x\"]}],"
                   "\"author\":{\"items\":[{\"title\":\"not an item\"}]}}"
            << QByteArray("application/json") << QStringList{u"1|T||"_qs};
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

    void textThatIsNoJsonFeedSaysSo_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<FeedListing::Failure>("failure");

        QTest::newRow("JSON without a version")
            << QByteArray("{\"items\":[{\"title\":\"x\"}]}") << FeedListing::Failure::NotAFeed;
        QTest::newRow("another version") << QByteArray("{\"version\":\"2\",\"items\":[]}")
                                         << FeedListing::Failure::NotAFeed;
        QTest::newRow("cut short") << "{" + version + ",\"items\":[{\"title\":\"x\"},"
                                   << FeedListing::Failure::DoesNotParse;
        QTest::newRow("nested a million deep")
            << "{" + version + ",\"items\":[" + QByteArray(1000000, '[') << FeedListing::Failure::DoesNotParse;
        QTest::newRow("trailing garbage") << "{" + version + "} x" << FeedListing::Failure::DoesNotParse;
    }

    void textThatIsNoJsonFeedSaysSo() {
        QFETCH(QByteArray, body);
        QFETCH(FeedListing::Failure, failure);
        const FeedListing listed = listing(body);
        QCOMPARE(listed.failure, failure);
        QVERIFY(listed.rows.empty());
    }
};

QTEST_APPLESS_MAIN(JsonFeedRowsTest)
#include "tst_json_feed_rows.moc"
