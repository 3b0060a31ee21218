/*
 * Runs the row-printing tool on stored feeds and compares the rows it prints with the items of a
 * JSON file that has the same base name. One test walks three folders and makes a data row for
 * each feed; the row's tag is also the key into the table of accepted differences, so the two must
 * agree. The other test hands the tool the address a feed came from and checks the links it
 * resolves. Each run is a process of its own, and its output is read back as one JSON object per
 * line.
 */
#include "feed/feed_date.h"
#include "tests/support/shared_folder.h"
#include "tests/support/test_paths.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

#include <algorithm>

namespace {

// Trims both ends and turns each run of white space into a single space, so "a\n  b " compares
// equal to "a b".
QString normalised(const QString& text) {
    return text.simplified();
}

// A file that cannot be opened gives an empty object, as does content that is not a JSON object;
// the caller then finds no items instead of getting an error.
QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The rows tovrin-rows prints for a feed file, one object per line; relative links resolved
// against `feedAddress` when one is given.
QList<QJsonObject> rowsOf(const QString& feedPath, const QString& feedAddress = {}) {
    QProcess tool;
    tool.start(QStringLiteral(TOVRIN_ROWS_TOOL),
               feedAddress.isEmpty() ? QStringList{feedPath} : QStringList{u"--base"_qs, feedAddress, feedPath});
    // A tool that does not start, takes more than 60 s or exits with an error gives an empty list,
    // just as a feed without rows does, so callers have to check how many rows they got.
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    QList<QJsonObject> rows;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        // A closing newline leaves an empty piece after the split, which must not become a row.
        if (!line.isEmpty())
            rows << QJsonDocument::fromJson(line).object();
    }
    return rows;
}

// Where this reader and the reference part ways on purpose. The field is not compared with the
// reference in that feed; instead row `item` (from 0) must show `shown`.
struct ReferenceDifference {
    // Has to equal the data row's tag letter for letter: folder, slash, file name.
    const char* feed;
    // Only "title", "link" and "date" are compared, so another name here would exempt nothing.
    const char* field;
    int item;
    // The row's text is normalised before it is compared with this, but this is not, so write it
    // without outer or doubled white space.
    const char* shown;
    const char* reason;
};

const char* const rss1Reason = "the reference reads no dc:date; an RSS 1.0 item without pubDate shows its dc:date";
const char* const rss2Reason = "the reference reads no dc:date in RSS 2.0 either; these items have no pubDate";
const char* const htmlReferenceReason =
    "type=\"html\" titles: the reference leaves character references such as &#8217; undecoded";
const char* const updatedReason = "these entries have only <updated>; the reference reads <published> alone";

// Dates stand here as the row's text, offset included, because the test compares strings and not
// moments: the same moment written with another offset would fail.
const ReferenceDifference referenceDifferences[] = {
    {"other/feedjira-google_alerts_atom.xml", "title", 0,
     "Report offers Prediction of Automotive Slack Market by Top key players like Haldex, Meritor, Bendix ...",
     "type=\"html\" titles: the reference keeps the tags, the list shows the text"},
    {"other/rsparser-OneFootTsunami.xml", "title", 6, "Link: That\u2019s Not What Dolphins Do", htmlReferenceReason},
    {"other/feedjira-CoryForsyth.xml", "title", 2, "2009\u2019s year in Cities", htmlReferenceReason},
    {"other/feedjira-SamRuby.xml", "date", 0, "2013-01-30T10:12:03-08:00", updatedReason},
    {"other/rss-parser-gulp-atom.xml", "date", 0, "2015-06-01T23:49:41+02:00", updatedReason},
    {"other/feedjira-InfoQPersonalizedFeedforUnregisteredUserRegisteredtoupgrade.xml", "date", 0,
     "2009-01-22T21:00:00Z", rss1Reason},
    {"other/feedjira-RubyForgeProjectNews.xml", "date", 0, "2009-01-23T02:38:24+00:00", rss1Reason},
    {"other/feedjira-Slashdot.xml", "date", 0, "2009-01-23T01:19:00+00:00", rss1Reason},
    {"other/feedjira-blogspinn3rcom.xml", "date", 0, "2009-01-20T15:38:30-08:00", rss1Reason},
    {"other/feedjira-tailrank.xml", "date", 0, "2007-10-04T11:19:27-07:00", rss1Reason},
    {"other/rsparser-bio.xml", "date", 0, "2019-08-27", rss1Reason},
    {"other/rss-parser-rss-1.xml", "date", 0, "2017-06-15T10:29:47-07:00", rss1Reason},
    {"rss/feedjira-IanLandsmansWeblogv20.xml", "date", 0, "2009-01-15T14:02:00-05:00", rss2Reason},
};

// A feed without entries gets an empty list and is compared in full.
QList<ReferenceDifference> differencesOf(const QString& feed) {
    QList<ReferenceDifference> found;
    for (const ReferenceDifference& difference : referenceDifferences) {
        if (feed == QLatin1String(difference.feed))
            found << difference;
    }
    return found;
}

// Goes by the field alone and not by the row, so one entry takes that field out of the comparison
// for the whole feed.
bool differsIn(const QList<ReferenceDifference>& differences, const QString& field) {
    return std::any_of(differences.begin(), differences.end(), [&field](const ReferenceDifference& difference) {
        return field == QLatin1String(difference.field);
    });
}

} // namespace

// Real feeds published by real sites, each with the rows an independent, lenient parser read from it.
class FeedCorpusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { REQUIRE_SHARED_FOLDER(QStringLiteral("feeds")); }

    void listsWhatTheFeedHolds_data() {
        QTest::addColumn<QString>("feedPath");
        QTest::addColumn<QString>("expectedPath");
        // Without the feeds a local run is skipped, but a run with CI set to "true" fails, so that
        // it cannot pass with nothing compared.
        if (!QDir(test_paths::sharedDir() + QStringLiteral("/feeds/rss")).exists()) {
            if (qEnvironmentVariable("CI") == u"true")
                QFAIL("the shared feeds are missing");
            QSKIP("the shared feeds are missing: nothing to compare");
        }

        for (const QString& folder : {QStringLiteral("rss"), QStringLiteral("other"), QStringLiteral("json")}) {
            const QDir feeds(test_paths::sharedDir() + QStringLiteral("/feeds/") + folder);
            const QString pattern = folder == u"json" ? QStringLiteral("*.json") : QStringLiteral("*.xml");
            for (const QString& name : feeds.entryList({pattern}, QDir::Files, QDir::Name)) {
                // entryList does not descend into subfolders, so the files in expected/ are not
                // taken for feeds, even under json where both end in .json. Only the last suffix
                // is replaced: other/rsparser-bio.xml pairs with other/expected/rsparser-bio.json.
                const QString expected = feeds.filePath(QStringLiteral("expected/") +
                                                        QFileInfo(name).completeBaseName() + QStringLiteral(".json"));
                QTest::newRow(qPrintable(folder + u'/' + name)) << feeds.filePath(name) << expected;
            }
        }
    }

    void listsWhatTheFeedHolds() {
        QFETCH(QString, feedPath);
        QFETCH(QString, expectedPath);
        const QJsonArray items = readJson(expectedPath).value(u"items").toArray();
        const QList<QJsonObject> rows = rowsOf(feedPath);
        const QList<ReferenceDifference> differences = differencesOf(QString::fromLatin1(QTest::currentDataTag()));
        for (const ReferenceDifference& difference : differences) {
            // QVERIFY leaves the function when it fails, so at() is not reached with an index past
            // the end if the tool gave too few rows.
            QVERIFY(difference.item < rows.size());
            QCOMPARE(normalised(rows.at(difference.item).value(QString::fromLatin1(difference.field)).toString()),
                     QString::fromUtf8(difference.shown));
        }
        // Settled before the loop, so that every row has an item to compare with and no item is
        // left over.
        QCOMPARE(rows.size(), items.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject expected = items.at(i).toObject();
            const QJsonObject& row = rows.at(i);
            // Serials count from 1 and must be JSON strings, since toString() gives an empty
            // string for a number: row 0 holds "1".
            QCOMPARE(row.value(u"serial").toString(), QString::number(i + 1));
            for (const char* field : {"title", "link", "date"}) {
                const QString name = QString::fromLatin1(field);
                if (differsIn(differences, name))
                    continue;
                // A field that is absent reads as an empty string, so a link missing on one side
                // matches a missing or empty one on the other.
                QCOMPARE(normalised(row.value(name).toString()), normalised(expected.value(name).toString()));
            }
            // Holds for exempted dates too, such as the bare 2019-08-27 of rsparser-bio.xml.
            const QString date = row.value(u"date").toString();
            if (!date.isEmpty())
                QVERIFY2(parseFeedDate(date).has_value(), qPrintable(u"date does not parse: "_qs + date));
        }
    }

    // The reference leaves relative links as written; given the address a feed came from, every
    // link becomes absolute.
    void relativeLinksResolveAgainstTheFeedAddress_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("feedAddress");
        QTest::addColumn<QString>("firstLink");

        QTest::newRow("path-absolute hrefs")
            << u"feedjira-SamRuby.xml"_qs << u"http://intertwingly.net/blog/index.atom"_qs
            << u"http://intertwingly.net/blog/2013/01/30/Plex"_qs;
        QTest::newRow("hrefs on another scheme's address")
            << u"rss-parser-gulp-atom.xml"_qs << u"https://github.com/gulpjs/gulp/releases.atom"_qs
            << u"https://github.com/gulpjs/gulp/releases/tag/v3.9.0"_qs;
    }

    void relativeLinksResolveAgainstTheFeedAddress() {
        QFETCH(QString, feed);
        QFETCH(QString, feedAddress);
        QFETCH(QString, firstLink);
        const QList<QJsonObject> rows =
            rowsOf(test_paths::sharedDir() + QStringLiteral("/feeds/other/") + feed, feedAddress);
        // first() needs a row, and the loop at the end would pass unnoticed over an empty list.
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.first().value(u"link").toString(), firstLink);
        const QString origin = firstLink.left(firstLink.indexOf(u'/', 8) + 1);
        for (const QJsonObject& row : rows)
            QVERIFY2(row.value(u"link").toString().startsWith(origin), qPrintable(row.value(u"link").toString()));
    }
};

// This main creates no application object; QProcess does without an event loop here because
// waitForFinished() blocks.
QTEST_APPLESS_MAIN(FeedCorpusTest)
#include "tst_feed_corpus.moc"
