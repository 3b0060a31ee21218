#include "reader/feed_date.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {

QString normalised(const QString& text) {
    return text.simplified();
}

QJsonObject readJson(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return QJsonDocument::fromJson(file.readAll()).object();
}

// The rows tovrin-rows prints for a feed file, one object per line.
QList<QJsonObject> rowsOf(const QString& feedPath) {
    QProcess tool;
    tool.start(QStringLiteral(TOVRIN_ROWS_TOOL), {feedPath});
    if (!tool.waitForFinished(60000) || tool.exitCode() != 0)
        return {};
    QList<QJsonObject> rows;
    for (const QByteArray& line : tool.readAllStandardOutput().split('\n')) {
        if (!line.isEmpty())
            rows << QJsonDocument::fromJson(line).object();
    }
    return rows;
}

} // namespace

// Real feeds published by real sites, each with the rows an independent, lenient parser read from it.
class FeedCorpusTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void listsWhatTheFeedHolds_data() {
        QTest::addColumn<QString>("feedPath");
        QTest::addColumn<QString>("expectedPath");
        if (!QDir(QStringLiteral(TOVRIN_SHARED_DIR "/feeds/rss")).exists())
            QFAIL("the shared feeds are missing");

        // Atom feeds are not listed yet; every RSS version is.
        for (const QString folder : {QStringLiteral("rss"), QStringLiteral("other")}) {
            const QDir feeds(QStringLiteral(TOVRIN_SHARED_DIR "/feeds/") + folder);
            for (const QString& name : feeds.entryList({QStringLiteral("*.xml")}, QDir::Files, QDir::Name)) {
                const QString expected = feeds.filePath(QStringLiteral("expected/") +
                                                        QFileInfo(name).completeBaseName() + QStringLiteral(".json"));
                if (readJson(expected).value(u"format").toString().startsWith(u"atom"))
                    continue;
                QTest::newRow(qPrintable(folder + u'/' + name)) << feeds.filePath(name) << expected;
            }
        }
    }

    void listsWhatTheFeedHolds() {
        QFETCH(QString, feedPath);
        QFETCH(QString, expectedPath);
        const QJsonArray items = readJson(expectedPath).value(u"items").toArray();
        const QList<QJsonObject> rows = rowsOf(feedPath);
        QCOMPARE(rows.size(), items.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const QJsonObject expected = items.at(i).toObject();
            const QJsonObject& row = rows.at(i);
            QCOMPARE(row.value(u"serial").toString(), QString::number(i + 1));
            for (const char* field : {"title", "link", "date"}) {
                const QString name = QString::fromLatin1(field);
                QCOMPARE(normalised(row.value(name).toString()), normalised(expected.value(name).toString()));
            }
            const QString date = row.value(u"date").toString();
            if (!date.isEmpty())
                QVERIFY2(parseFeedDate(date).has_value(), qPrintable(u"date does not parse: "_qs + date));
        }
    }
};

QTEST_APPLESS_MAIN(FeedCorpusTest)
#include "tst_feed_corpus.moc"
