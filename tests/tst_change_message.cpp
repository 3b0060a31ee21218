/*
 * Checks the two steps that turn a changed feed into a message. newRows() picks the listed items
 * that the rows on show do not contain, and changeMessage() turns such rows into a summary, a body
 * of up to three titles and the link to open. The tables pin down when two items count as the same
 * and how titles are ordered, escaped and cut.
 */
#include "window/change_message.h"

#include <QtTest>

namespace {

// Takes the link before the date, while ShownRow holds serial, title, date, link. The serial stays
// empty.
ShownRow row(const QString& title, const QString& link, const QString& date = {}) {
    return {QString(), title, date, link};
}

// The rows as a listing gives them.
FeedRows listingOf(const QVector<ShownRow>& rows) {
    FeedRows listing;
    for (const ShownRow& r : rows) {
        // The byte arrays are named so that they outlive the appendItem() call, which is handed
        // pointers into them. The sizes are counts of UTF-8 bytes, not of characters.
        const QByteArray title = r.title.toUtf8(), date = r.date.toUtf8(), link = r.link.toUtf8();
        listing.appendItem({title.constData(), size_t(title.size())}, {date.constData(), size_t(date.size())},
                           {link.constData(), size_t(link.size())});
    }
    return listing;
}

QStringList titlesOf(const QVector<ShownRow>& rows) {
    QStringList titles;
    for (const ShownRow& r : rows)
        titles << r.title;
    return titles;
}

} // namespace

class ChangeMessageTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // An item is known by its link or, if it has none, by title and date together.
    void newRowsAreThoseTheListDoesNotShow_data() {
        QTest::addColumn<QVector<ShownRow>>("listed");
        QTest::addColumn<QVector<ShownRow>>("shown");
        QTest::addColumn<QStringList>("titles");

        // One row can be recognised only by its link and the other only by title and date, which
        // covers both ways of comparing.
        const QVector<ShownRow> shown{row(u"A"_qs, u"http://b.example/a"_qs), row(u"B"_qs, {}, u"Mon, 01 Jun 2025"_qs)};
        QTest::newRow("a new link") << QVector<ShownRow>{row(u"C"_qs, u"http://b.example/c"_qs), shown[0]} << shown
                                    << QStringList{u"C"_qs};
        QTest::newRow("a renamed item with the same link is not new")
            << QVector<ShownRow>{row(u"A again"_qs, u"http://b.example/a"_qs)} << shown << QStringList();
        // Both listed rows have the title "B"; the one dated 01 Jun matches the row on show and
        // the one dated 02 Jun is new.
        QTest::newRow("without a link, title and date tell")
            << QVector<ShownRow>{row(u"B"_qs, {}, u"Mon, 01 Jun 2025"_qs), row(u"B"_qs, {}, u"Tue, 02 Jun 2025"_qs)}
            << shown << QStringList{u"B"_qs};
        QTest::newRow("an item listed twice is told once")
            << QVector<ShownRow>{row(u"D"_qs, u"http://b.example/d"_qs), row(u"D"_qs, u"http://b.example/d"_qs)}
            << shown << QStringList{u"D"_qs};
        // The notice is a row whose text is in the serial field. Its title, date and link are
        // empty, so an item with the same words as its title must not match it.
        QTest::newRow("a notice on show hides no item")
            << QVector<ShownRow>{row(u"Feed Unavailable"_qs, {})}
            << QVector<ShownRow>{{u"Feed Unavailable"_qs, {}, {}, {}}} << QStringList{u"Feed Unavailable"_qs};
        // Scheme and host are compared without regard to case, as URLs define them; the rows that
        // follow show that path and user name are not.
        QTest::newRow("a link whose scheme and host are now in capitals is not new")
            << QVector<ShownRow>{row(u"A"_qs, u"HTTP://B.Example/a"_qs)} << shown << QStringList();
        QTest::newRow("a link whose path differs only in case is new")
            << QVector<ShownRow>{row(u"A"_qs, u"http://b.example/A"_qs)} << shown << QStringList{u"A"_qs};
        // Lowercasing everything up to the path would make "Ann" and "ann" equal and hide a new
        // item.
        QTest::newRow("a user name before the host keeps its case")
            << QVector<ShownRow>{row(u"U"_qs, u"http://Ann@B.EXAMPLE/u"_qs)}
            << QVector<ShownRow>{row(u"U"_qs, u"http://ann@b.example/u"_qs)} << QStringList{u"U"_qs};
        QTest::newRow("everything is new to an empty list")
            << QVector<ShownRow>{row(u"E"_qs, u"http://b.example/e"_qs), row(u"F"_qs, u"http://b.example/f"_qs)}
            << QVector<ShownRow>() << QStringList{u"E"_qs, u"F"_qs};
    }

    // Only titles are compared, but as a list, so the order of the new rows matters too.
    void newRowsAreThoseTheListDoesNotShow() {
        QFETCH(QVector<ShownRow>, listed);
        QFETCH(QVector<ShownRow>, shown);
        QFETCH(QStringList, titles);
        QCOMPARE(titlesOf(newRows(listingOf(listed), shown)), titles);
    }

    void theMessageNamesUpToThreeTitlesNewestFirst_data() {
        QTest::addColumn<QVector<ShownRow>>("rows");
        QTest::addColumn<bool>("markup");
        QTest::addColumn<QString>("body");
        QTest::addColumn<QString>("link");

        // The rows come oldest first, so both the body and the link show that sorting by date took
        // place.
        QTest::newRow("two items, newest first")
            << QVector<ShownRow>{row(u"Old"_qs, u"http://b.example/old"_qs, u"Mon, 01 Jun 2025 10:00:00 GMT"_qs),
                                 row(u"New"_qs, u"http://b.example/new"_qs, u"Tue, 02 Jun 2025 10:00:00 GMT"_qs)}
            << false << u"New\nOld"_qs << u"http://b.example/new"_qs;
        // None has a date, so feed order stands. Three titles are named, 5 - 3 = 2 are counted,
        // and the link is that of the first title.
        QTest::newRow("five items: three and the rest counted")
            << QVector<ShownRow>{row(u"1"_qs, u"http://b.example/1"_qs), row(u"2"_qs, u"http://b.example/2"_qs),
                                 row(u"3"_qs, u"http://b.example/3"_qs), row(u"4"_qs, u"http://b.example/4"_qs),
                                 row(u"5"_qs, u"http://b.example/5"_qs)}
            << false << u"1\n2\n3\nand 2 more"_qs << u"http://b.example/1"_qs;
        // The dated item moves ahead although it comes second in the feed, and the message link
        // follows it.
        QTest::newRow("undated items after dated ones, in feed order")
            << QVector<ShownRow>{row(u"Undated"_qs, u"http://b.example/u"_qs),
                                 row(u"Dated"_qs, u"http://b.example/d"_qs, u"2025-06-02T10:00:00Z"_qs)}
            << false << u"Dated\nUndated"_qs << u"http://b.example/d"_qs;
        // Quotes are escaped along with angle brackets and ampersands. With no link on the item,
        // the message link is empty.
        QTest::newRow("markup escaped for a service that renders it")
            << QVector<ShownRow>{row(u"<b>Big</b> & <a href=\"x\">small</a>"_qs, {})} << true
            << u"&lt;b&gt;Big&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;small&lt;/a&gt;"_qs << QString();
        QTest::newRow("markup kept as text for a plain service")
            << QVector<ShownRow>{row(u"<b>Big</b>"_qs, {})} << false << u"<b>Big</b>"_qs << QString();
        // Titles are separated by line breaks in the body, so one kept inside a title would look
        // like two items.
        QTest::newRow("line breaks inside a title stay on its line")
            << QVector<ShownRow>{row(u"One\nline"_qs, {})} << false << u"One line"_qs << QString();
        // The limit is 120 UTF-16 units with the ellipsis included: 119 letters plus one.
        QTest::newRow("a long title is cut") << QVector<ShownRow>{row(QString(500, u'x'), {})} << false
                                             << QString(119, u'x') + QChar(0x2026) << QString();
        // 118 letters, then a character outside the BMP where the cut would fall.
        QTest::newRow("a cut keeps a character outside the BMP whole")
            << QVector<ShownRow>{row(QString(118, u'x') + u"\U0001F600 and more words"_qs, {})} << false
            << QString(118, u'x') + QChar(0x2026) << QString();
        // The letter e is unit 119 and its combining accent unit 120. Cutting after 119 would keep
        // a bare "e", so the pair goes and 118 letters remain.
        QTest::newRow("a cut keeps a letter with its accent")
            << QVector<ShownRow>{row(QString(118, u'x') + u"e\u0301 and more words"_qs, {})} << false
            << QString(118, u'x') + QChar(0x2026) << QString();
        // The character takes two units, so 117 + 2 = 119 fits exactly and nothing more has to be
        // given up before the ellipsis.
        QTest::newRow("a cut right after a whole character keeps it")
            << QVector<ShownRow>{row(QString(117, u'x') + u"\U0001F600 and more words"_qs, {})} << false
            << QString(117, u'x') + u"\U0001F600"_qs + QChar(0x2026) << QString();
        // A feed can change without a new item, so an empty list still gives a sentence, though no
        // link.
        QTest::newRow("a change with no new item")
            << QVector<ShownRow>() << false << u"The feed has changed, with no new items."_qs << QString();
    }

    // The summary must be the feed's name as given, whatever the markup flag says about the body.
    void theMessageNamesUpToThreeTitlesNewestFirst() {
        QFETCH(QVector<ShownRow>, rows);
        QFETCH(bool, markup);
        QFETCH(QString, body);
        QFETCH(QString, link);
        const ChangeMessage message = changeMessage(u"A Blog"_qs, rows, markup);
        QCOMPARE(message.summary, u"A Blog"_qs);
        QCOMPARE(message.body, body);
        QCOMPARE(message.link, link);
    }
};

// Runs with a core application only, so no display is needed.
QTEST_GUILESS_MAIN(ChangeMessageTest)
#include "tst_change_message.moc"
