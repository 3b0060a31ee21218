/*
 * Drives ItemListModel the way a view would: rows go in through appendRows, the order is set with
 * setSortState, and results are read back through data() and rowAt(). Small helpers build the feed
 * rows from literals and flatten a column into a string list, so most checks compare whole columns
 * at once. The date tests change the process-wide locale and time zone, which cleanup() puts back
 * so that no test depends on the one before it.
 */
#include "reader/item_list_model.h"

#include <QtTest>

#include <ctime>

namespace {

struct TestRow {
    QString serial;
    QString title;
    QString date;
};

TestRow feedRow(const QString& serial, const QString& title, const QString& date = {}) {
    return TestRow{serial, title, date};
}

// The rows, each linked to http://blog.example/ and its serial.
FeedRows rowsOf(std::initializer_list<TestRow> rows) {
    FeedRows all;
    // The views borrow the bytes of arrays that die at the end of each loop pass, so this works
    // only while append takes the text over within the call.
    const auto view = [](const QByteArray& bytes) { return std::string_view(bytes.constData(), size_t(bytes.size())); };
    for (const TestRow& row : rows) {
        const QByteArray title = row.title.toUtf8(), date = row.date.toUtf8();
        const QByteArray link = ("http://blog.example/" + row.serial).toUtf8();
        all.append(FeedRow{row.serial.toInt(), view(title), view(date), view(link)});
    }
    return all;
}

// The values of one column, top to bottom.
QStringList column(const ItemListModel& model, int column) {
    // data() without a role asks for the display text, so this gives what the cell paints, with
    // long titles cut and dates localised, and not the feed's own text.
    QStringList values;
    for (int row = 0; row < model.rowCount(); ++row)
        values << model.index(row, column).data().toString();
    return values;
}

} // namespace

class ItemListModelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void headerClickKeysTheColumnAndFlipsTheOneOrder_data() {
        QTest::addColumn<QList<int>>("clicks");
        QTest::addColumn<int>("key");
        QTest::addColumn<int>("order");

        QTest::newRow("first click on Message sorts descending") << QList<int>{2} << 1 << 1;
        QTest::newRow("second click on Message sorts ascending") << QList<int>{2, 2} << 1 << 0;
        // The columns share one order that flips with each click, here 1, 0, 1, and the key is the
        // header number less one, so header 3 gives key 2.
        QTest::newRow("another header after two flips again") << QList<int>{2, 2, 3} << 2 << 1;
        QTest::newRow("Serial") << QList<int>{1} << 0 << 1;
    }

    void headerClickKeysTheColumnAndFlipsTheOneOrder() {
        QFETCH(QList<int>, clicks);
        QFETCH(int, key);
        QFETCH(int, order);
        SortState state;
        for (int header : clicks)
            state = sortAfterHeaderClick(state, header);
        // The third member has to be true after a click, the value the sorting tests below pass to
        // setSortState.
        QCOMPARE(state, (SortState{key, order, true}));
    }

    void sortsEachColumnByItsKind_data() {
        QTest::addColumn<int>("sortKey");
        QTest::addColumn<int>("sortOrder");
        QTest::addColumn<QStringList>("serials");

        // Rows: 1 "banana" Jan 2025, 2 "Apple" Mar 2024, 10 "cherry" garbage date, 11 "apple" Feb 2025 (UTC-5).
        QTest::newRow("serial ascending is numeric") << 0 << 0 << QStringList{u"1"_qs, u"2"_qs, u"10"_qs, u"11"_qs};
        QTest::newRow("serial descending") << 0 << 1 << QStringList{u"11"_qs, u"10"_qs, u"2"_qs, u"1"_qs};
        QTest::newRow("message ignores case, ties keep feed order")
            << 1 << 0 << QStringList{u"2"_qs, u"11"_qs, u"1"_qs, u"10"_qs};
        // This is not the ascending list reversed: "Apple" (2) and "apple" (11) tie, and a tie
        // keeps feed order in both directions, so 2 still comes before 11.
        QTest::newRow("message descending") << 1 << 1 << QStringList{u"10"_qs, u"1"_qs, u"2"_qs, u"11"_qs};
        QTest::newRow("date across months and years") << 2 << 0 << QStringList{u"2"_qs, u"1"_qs, u"11"_qs, u"10"_qs};
        // Only the parsed dates swap places. "someday" has no time to compare, so its row has to
        // be placed last before the order is applied; negating the whole comparison would bring it
        // to the top.
        QTest::newRow("date descending, unparsed still last")
            << 2 << 1 << QStringList{u"11"_qs, u"1"_qs, u"2"_qs, u"10"_qs};
    }

    void sortsEachColumnByItsKind() {
        QFETCH(int, sortKey);
        QFETCH(int, sortOrder);
        QFETCH(QStringList, serials);
        ItemListModel model;
        model.appendRows(rowsOf({feedRow(u"1"_qs, u"banana"_qs, u"Wed, 15 Jan 2025 10:00:00 GMT"_qs),
                                 feedRow(u"2"_qs, u"Apple"_qs, u"Sun, 03 Mar 2024 10:00:00 GMT"_qs),
                                 feedRow(u"10"_qs, u"cherry"_qs, u"someday"_qs),
                                 feedRow(u"11"_qs, u"apple"_qs, u"Sat, 01 Feb 2025 01:00:00 EST"_qs)}));
        model.setSortState(SortState{sortKey, sortOrder, true});
        QCOMPARE(column(model, 0), serials);
        // rowAt() takes the sorted position, so the link has to travel with its serial, or a row
        // would open another row's page.
        for (int row = 0; row < model.rowCount(); ++row)
            QCOMPARE(model.rowAt(row).link, QStringLiteral("http://blog.example/") + serials.at(row));
    }

    void unsortedListKeepsFeedOrder() {
        ItemListModel model;
        model.appendRows(rowsOf({feedRow(u"2"_qs, u"b"_qs), feedRow(u"1"_qs, u"a"_qs)}));
        model.setSortState(SortState{0, 1, false});
        QCOMPARE(column(model, 0), (QStringList{u"2"_qs, u"1"_qs}));
    }

    void rowsAddedToASortedListTakeTheirPlace() {
        ItemListModel model;
        model.appendRows(rowsOf({feedRow(u"1"_qs, u"b"_qs), feedRow(u"2"_qs, u"d"_qs)}));
        model.setSortState(SortState{1, 0, true});
        // The sort state set earlier still governs this second batch, so "a" lands at row 0 and
        // "c" at row 2. The batch repeats serials 1 and 2, so a serial does not identify a row.
        model.appendRows(rowsOf({feedRow(u"1"_qs, u"c"_qs), feedRow(u"2"_qs, u"a"_qs)}));
        QCOMPARE(column(model, 1), (QStringList{u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs}));
    }

    // A title of a megabyte is painted and tipped cut with an ellipsis, and kept whole for its sort.
    void longTextsArePaintedCut() {
        // The two long titles differ only in their last character, far beyond the cut. Sorting by
        // painted text would make them tie and keep feed order, 1 before 2, whereas the final
        // check expects 2 before 1.
        const QString longTitle = QString(1 << 20, u'\u00e9') + u'a';
        const QString longerTitle = QString(1 << 20, u'\u00e9') + u'b';
        ItemListModel model;
        model.appendRows(
            rowsOf({feedRow(u"1"_qs, longerTitle), feedRow(u"2"_qs, longTitle), feedRow(u"3"_qs, u"short"_qs)}));
        const QString painted = model.index(0, 1).data().toString();
        // The limit includes the ellipsis, so one character less of the title is shown.
        QCOMPARE(painted.size(), longestPaintedText);
        QVERIFY(painted.endsWith(QChar(0x2026)));
        const QString tooltip = model.index(0, 1).data(Qt::ToolTipRole).toString();
        QCOMPARE(tooltip.size(), longestTooltipText);
        // Without its final ellipsis the tooltip must be an exact beginning of the title.
        QVERIFY(longerTitle.startsWith(tooltip.chopped(1)));
        // A title that is painted whole gets an invalid variant, which a view takes as no tooltip.
        QVERIFY(!model.index(2, 1).data(Qt::ToolTipRole).isValid());
        QCOMPARE(model.index(2, 1).data().toString(), u"short"_qs);
        QCOMPARE(model.rowAt(1).title, longTitle);
        model.setSortState(SortState{1, 0, true});
        QCOMPARE(column(model, 0), (QStringList{u"3"_qs, u"2"_qs, u"1"_qs}));
    }

    void aNoticeFillsOnlyTheSerialCellAndSortsLast() {
        ItemListModel model;
        model.appendNotice(u"Feed Unavailable"_qs);
        model.appendRows(rowsOf({feedRow(u"2"_qs, u"b"_qs), feedRow(u"1"_qs, u"a"_qs)}));
        QCOMPARE(column(model, 0), (QStringList{u"Feed Unavailable"_qs, u"2"_qs, u"1"_qs}));
        QCOMPARE(column(model, 1), (QStringList{QString(), u"b"_qs, u"a"_qs}));
        // Until now the notice stood at row 0, where it was appended; sorting moves it behind the
        // numbered rows.
        model.setSortState(SortState{0, 0, true});
        QCOMPARE(column(model, 0), (QStringList{u"1"_qs, u"2"_qs, u"Feed Unavailable"_qs}));
        // A notice can be asked for through rowAt() like a row, and its empty link tells the
        // caller that there is nothing to open.
        QCOMPARE(model.rowAt(2).link, QString());
    }

    // Shown in the locale and time zone of the user; the feed's own text is the tooltip.
    void datesShowInTheUsersLocaleAndTimeZone_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<QByteArray>("zone");
        QTest::addColumn<QString>("date");
        QTest::addColumn<QString>("shown");

        QTest::newRow("German, Berlin in winter") << u"de_DE"_qs << QByteArray("Europe/Berlin")
                                                  << u"Mon, 14 Dec 2026 10:00:00 GMT"_qs << u"14.12.26 11:00"_qs;
        QTest::newRow("German, into the next year") << u"de_DE"_qs << QByteArray("Europe/Berlin")
                                                    << u"Thu, 31 Dec 2026 23:30:00 GMT"_qs << u"01.01.27 00:30"_qs;
        // 10:00 at +02:00 is 08:00 UTC, which is 09:00 in London during summer time.
        QTest::newRow("British summer time, from an ISO date with an offset")
            << u"en_GB"_qs << QByteArray("Europe/London") << u"2026-06-02T10:00:00+02:00"_qs << u"02/06/2026 09:00"_qs;
        // EST is five hours behind UTC, so 10:00 EST is 15:00 UTC and 7:00 AM in Los Angeles,
        // eight hours behind in December.
        QTest::newRow("American, a named zone") << u"en_US"_qs << QByteArray("America/Los_Angeles")
                                                << u"Tue, 15 Dec 2026 10:00:00 EST"_qs << u"12/15/26 7:00 AM"_qs;
    }
    void datesShowInTheUsersLocaleAndTimeZone() {
        QFETCH(QString, locale);
        QFETCH(QByteArray, zone);
        QFETCH(QString, date);
        QFETCH(QString, shown);
        qputenv("TZ", zone);
        // The C library may keep using the zone it read earlier, so tzset() has to follow the
        // change of TZ and come before the model works out local times.
        tzset();
        QLocale::setDefault(QLocale(locale));
        ItemListModel model;
        model.appendRows(rowsOf({feedRow(u"1"_qs, u"a"_qs, date)}));

        QCOMPARE(model.index(0, 2).data().toString(), shown);
        QCOMPARE(model.index(0, 2).data(Qt::ToolTipRole).toString(), date);
        QCOMPARE(model.rowAt(0).date, date);
    }

    void aDateThatDoesNotParseShowsAsItsText() {
        QLocale::setDefault(QLocale(u"de_DE"_qs));
        ItemListModel model;
        model.appendRows(rowsOf({feedRow(u"1"_qs, u"a"_qs, u"sometime in June"_qs),
                                 feedRow(u"2"_qs, u"b"_qs, u"Mon, 30 Feb 2026 10:00:00 GMT"_qs)}));
        // The second date is well formed but names a day that does not exist. It has to count as
        // unparsed and must not roll over to 2 March.
        QCOMPARE(column(model, 2), (QStringList{u"sometime in June"_qs, u"Mon, 30 Feb 2026 10:00:00 GMT"_qs}));
        // The cell already shows the feed's text, so a tooltip would only repeat it.
        QVERIFY(!model.index(0, 2).data(Qt::ToolTipRole).isValid());
    }

    // Qt Test calls this after each test function and after each data row, even a failed one, so a
    // locale or zone set above cannot leak into the next. The tzset() is needed here too, for the
    // C library to notice that TZ is gone.
    void cleanup() {
        QLocale::setDefault(QLocale::c());
        qunsetenv("TZ");
        tzset();
    }

    void selectionFollowsItsRowWhenSorted() {
        ItemListModel model;
        model.appendRows(rowsOf({feedRow(u"1"_qs, u"b"_qs), feedRow(u"2"_qs, u"a"_qs), feedRow(u"3"_qs, u"c"_qs)}));
        // A persistent index stays right only if the model updates it while it rearranges rows.
        // Descending order is c, b, a, so "b" moves from row 0 to row 1; an index left behind at
        // row 0 would read "c".
        const QPersistentModelIndex selected = model.index(0, 1);
        model.setSortState(SortState{1, 1, true});
        QCOMPARE(selected.row(), 1);
        QCOMPARE(selected.data().toString(), QStringLiteral("b"));
    }
};

QTEST_APPLESS_MAIN(ItemListModelTest)
#include "tst_item_list_model.moc"
