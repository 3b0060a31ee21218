#include "reader/feed_rows.h"
#include "window/change_message.h"

#include <QtTest>

namespace {

FeedRow row(const QString& title, const QString& link, const QString& date = {}) {
    return {QString(), title, date, link};
}

QStringList titlesOf(const QVector<FeedRow>& rows) {
    QStringList titles;
    for (const FeedRow& r : rows)
        titles << r.title;
    return titles;
}

} // namespace

class ChangeMessageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void newRowsAreThoseTheListDoesNotShow_data() {
        QTest::addColumn<QVector<FeedRow>>("listed");
        QTest::addColumn<QVector<FeedRow>>("shown");
        QTest::addColumn<QStringList>("titles");

        const QVector<FeedRow> shown{row(u"A"_qs, u"http://b.example/a"_qs), row(u"B"_qs, {}, u"Mon, 01 Jun 2025"_qs)};
        QTest::newRow("a new link") << QVector<FeedRow>{row(u"C"_qs, u"http://b.example/c"_qs), shown[0]} << shown
                                    << QStringList{u"C"_qs};
        QTest::newRow("a renamed item with the same link is not new")
            << QVector<FeedRow>{row(u"A again"_qs, u"http://b.example/a"_qs)} << shown << QStringList();
        QTest::newRow("without a link, title and date tell")
            << QVector<FeedRow>{row(u"B"_qs, {}, u"Mon, 01 Jun 2025"_qs), row(u"B"_qs, {}, u"Tue, 02 Jun 2025"_qs)}
            << shown << QStringList{u"B"_qs};
        QTest::newRow("an item listed twice is told once")
            << QVector<FeedRow>{row(u"D"_qs, u"http://b.example/d"_qs), row(u"D"_qs, u"http://b.example/d"_qs)} << shown
            << QStringList{u"D"_qs};
        QTest::newRow("a failed listing brings nothing")
            << QVector<FeedRow>{{feedUnavailableText(), {}, {}, {}}} << shown << QStringList();
        QTest::newRow("everything is new to an empty list")
            << QVector<FeedRow>{row(u"E"_qs, u"http://b.example/e"_qs), row(u"F"_qs, u"http://b.example/f"_qs)}
            << QVector<FeedRow>() << QStringList{u"E"_qs, u"F"_qs};
    }

    void newRowsAreThoseTheListDoesNotShow() {
        QFETCH(QVector<FeedRow>, listed);
        QFETCH(QVector<FeedRow>, shown);
        QFETCH(QStringList, titles);
        QCOMPARE(titlesOf(newRows(listed, shown)), titles);
    }

    void theMessageNamesUpToThreeTitlesNewestFirst_data() {
        QTest::addColumn<QVector<FeedRow>>("rows");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("link");

        QTest::newRow("two items, newest first")
            << QVector<FeedRow>{row(u"Old"_qs, u"http://b.example/old"_qs, u"Mon, 01 Jun 2025 10:00:00 GMT"_qs),
                                row(u"New"_qs, u"http://b.example/new"_qs, u"Tue, 02 Jun 2025 10:00:00 GMT"_qs)}
            << false << u"New\nOld"_qs << u"http://b.example/new"_qs;
        QTest::newRow("five items: three and the rest counted")
            << QVector<FeedRow>{row(u"1"_qs, u"http://b.example/1"_qs), row(u"2"_qs, u"http://b.example/2"_qs),
                                row(u"3"_qs, u"http://b.example/3"_qs), row(u"4"_qs, u"http://b.example/4"_qs),
                                row(u"5"_qs, u"http://b.example/5"_qs)}
            << false << u"1\n2\n3\nand 2 more"_qs << u"http://b.example/1"_qs;
        QTest::newRow("undated items after dated ones, in feed order")
            << QVector<FeedRow>{row(u"Undated"_qs, u"http://b.example/u"_qs),
                                row(u"Dated"_qs, u"http://b.example/d"_qs, u"2025-06-02T10:00:00Z"_qs)}
            << false << u"Dated\nUndated"_qs << u"http://b.example/d"_qs;
        QTest::newRow("markup escaped for a service that renders it")
            << QVector<FeedRow>{row(u"<b>Big</b> & <a href=\"x\">small</a>"_qs, {})} << true
            << u"&lt;b&gt;Big&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;small&lt;/a&gt;"_qs << QString();
        QTest::newRow("markup kept as text for a plain service")
            << QVector<FeedRow>{row(u"<b>Big</b>"_qs, {})} << false << u"<b>Big</b>"_qs << QString();
        QTest::newRow("line breaks inside a title stay on its line")
            << QVector<FeedRow>{row(u"One\nline"_qs, {})} << false << u"One line"_qs << QString();
        QTest::newRow("a long title is cut") << QVector<FeedRow>{row(QString(500, u'x'), {})} << false
                                             << QString(119, u'x') + QChar(0x2026) << QString();
        QTest::newRow("a change with no new item")
            << QVector<FeedRow>() << false << u"The feed has changed, with no new items."_qs << QString();
    }

    void theMessageNamesUpToThreeTitlesNewestFirst() {
        QFETCH(QVector<FeedRow>, rows);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        QFETCH(QString, link);
        const ChangeMessage message = changeMessage(u"A Blog"_qs, rows, markup);
        QCOMPARE(message.summary, u"A Blog"_qs);
        QCOMPARE(message.body, body);
        QCOMPARE(message.link, link);
    }
};

QTEST_GUILESS_MAIN(ChangeMessageTest)
#include "tst_change_message.moc"
