/*
 * Checks parseFeedDate from both sides: texts that must give one exact moment, and texts that must
 * give none. Each test takes its rows from the _data method of the same name, and QtTest runs it
 * once per row. Many accepted rows write the same moment in different ways, so a change to one
 * parsing rule shows as the failure of the row named after it.
 */
#include "feed/feed_date.h"

#include <QDateTime>
#include <QtTest>

namespace {

// Milliseconds since the start of 1970 in UTC, negative before that: 2 June 2025 10:00 gives
// 1748858400000. QTime takes seconds from 0 to 59 only, so the moment expected for a leap second
// is written as the start of the next minute.
qint64 utc(int year, int month, int day, int hour, int minute, int second = 0) {
    return QDateTime(QDate(year, month, day), QTime(hour, minute, second), Qt::UTC).toMSecsSinceEpoch();
}

} // namespace

class FeedDateTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void readsTheDatesFeedsWrite_data() {
        QTest::addColumn<QString>("text");
        // The values streamed into each row must have the columns' types in the columns' order;
        // the moments are qint64 because utc() returns that.
        QTest::addColumn<qint64>("moment");

        const qint64 june2 = utc(2025, 6, 2, 10, 0);
        QTest::newRow("GMT") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 GMT") << june2;
        QTest::newRow("UT") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 UT") << june2;
        QTest::newRow("UTC") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 UTC") << june2;
        QTest::newRow("+0000") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 +0000") << june2;
        // The offset is subtracted from the written time: 02:00 less -8 h, and 15:30 less 5 h 30
        // min in the next row, both come to 10:00.
        QTest::newRow("-0800") << QStringLiteral("Mon, 02 Jun 2025 02:00:00 -0800") << june2;
        QTest::newRow("+0530") << QStringLiteral("Mon, 02 Jun 2025 15:30:00 +0530") << june2;
        // Zone names stand for fixed offsets: 05:00 + 5 h for EST, 06:00 + 4 h for EDT and 03:00 +
        // 7 h for PDT all make 10:00.
        QTest::newRow("EST") << QStringLiteral("Mon, 2 Jun 2025 05:00:00 EST") << june2;
        QTest::newRow("EDT") << QStringLiteral("Mon, 2 Jun 2025 06:00:00 EDT") << june2;
        QTest::newRow("PDT") << QStringLiteral("Mon, 2 Jun 2025 03:00:00 PDT") << june2;
        QTest::newRow("unknown zone counts as UTC") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 XYZ") << june2;
        QTest::newRow("military letter counts as UTC") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 Z") << june2;
        QTest::newRow("no zone") << QStringLiteral("Mon, 02 Jun 2025 10:00:00") << june2;
        QTest::newRow("no seconds") << QStringLiteral("Mon, 02 Jun 2025 10:00 GMT") << june2;
        QTest::newRow("no weekday") << QStringLiteral("02 Jun 2025 10:00:00 GMT") << june2;
        QTest::newRow("weekday without comma") << QStringLiteral("Mon 2 Jun 2025 10:00:00 GMT") << june2;
        QTest::newRow("full month name") << QStringLiteral("Monday, 02 June 2025 10:00:00 GMT") << june2;
        QTest::newRow("double space, trailing space") << QStringLiteral("Mon,  2 Jun 2025 10:00:00 GMT   ") << june2;
        // The number sets the offset and the bracketed name is passed over; unbracketed words
        // after the zone are refused in the other table.
        QTest::newRow("comment after the zone") << QStringLiteral("Mon, 2 Jun 2025 02:00:00 -0800 (PST)") << june2;
        QTest::newRow("two-digit year 25") << QStringLiteral("Mon, 02 Jun 25 10:00:00 GMT") << june2;
        QTest::newRow("two-digit year 99") << QStringLiteral("Wed, 02 Jun 99 10:00:00 GMT") << utc(1999, 6, 2, 10, 0);
        // Second 60 carries over into the next minute, here into 3 June.
        QTest::newRow("leap second") << QStringLiteral("Mon, 02 Jun 2025 23:59:60 GMT") << utc(2025, 6, 3, 0, 0);
        QTest::newRow("29 Feb of a leap year")
            << QStringLiteral("Thu, 29 Feb 2024 00:00:00 GMT") << utc(2024, 2, 29, 0, 0);
        // The last year accepted; 10000 is refused below.
        QTest::newRow("year 9999") << QStringLiteral("Fri, 31 Dec 9999 23:59:59 GMT") << utc(9999, 12, 31, 23, 59, 59);
        QTest::newRow("before 1970") << QStringLiteral("Mon, 01 Jan 1900 00:00:00 GMT") << utc(1900, 1, 1, 0, 0);
        QTest::newRow("iso Z") << QStringLiteral("2025-06-02T10:00:00Z") << june2;
        QTest::newRow("iso offset") << QStringLiteral("2025-06-02T12:00:00+02:00") << june2;
        // The fraction is dropped: june2 is a whole second, so keeping .123 would miss it by 123
        // ms.
        QTest::newRow("iso fraction") << QStringLiteral("2025-06-02T10:00:00.123Z") << june2;
        QTest::newRow("iso date only") << QStringLiteral("2025-06-02") << utc(2025, 6, 2, 0, 0);
        QTest::newRow("slashes and space") << QStringLiteral("2020/1/10 14:03:00") << utc(2020, 1, 10, 14, 3);
    }

    void readsTheDatesFeedsWrite() {
        QFETCH(QString, text);
        QFETCH(qint64, moment);
        const std::optional<qint64> parsed = parseFeedDate(text);
        // Must come before the dereference, as it ends the test when there is no value.
        QVERIFY(parsed.has_value());
        QCOMPARE(*parsed, moment);
    }

    void refusesWhatNamesNoMoment_data() {
        QTest::addColumn<QString>("text");

        QTest::newRow("empty") << QString();
        QTest::newRow("words") << QStringLiteral("not a date");
        // A day past the end of its month must not roll over, which would turn 30 February into 2
        // March.
        QTest::newRow("30 Feb") << QStringLiteral("Mon, 30 Feb 2025 10:00:00 GMT");
        QTest::newRow("29 Feb of a common year") << QStringLiteral("Sat, 29 Feb 2025 10:00:00 GMT");
        QTest::newRow("year 10000") << QStringLiteral("Sat, 01 Jan 10000 00:00:00 GMT");
        QTest::newRow("negative year") << QStringLiteral("Mon, 02 Jun -2025 10:00:00 GMT");
        QTest::newRow("offset minutes 99") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 +9999");
        QTest::newRow("hour 24") << QStringLiteral("Mon, 02 Jun 2025 24:00:00 GMT");
        // Twenty nines are more than an unsigned 64-bit integer holds, so this must not wrap round
        // into some date.
        QTest::newRow("long number") << QStringLiteral("99999999999999999999");
        // These are the Arabic-Indic digits of 2025, which QChar::isDigit accepts as digits.
        QTest::newRow("non-ASCII digits") << QStringLiteral("Mon, \u0662\u0660\u0662\u0665 Jun 10:00:00 GMT");
        QTest::newRow("unknown month") << QStringLiteral("Mon, 02 Jux 2025 10:00:00 GMT");
        QTest::newRow("trailing words") << QStringLiteral("Mon, 02 Jun 2025 10:00:00 GMT and more");
        QTest::newRow("iso month 13") << QStringLiteral("2025-13-02T10:00:00Z");
    }

    void refusesWhatNamesNoMoment() {
        QFETCH(QString, text);
        QVERIFY(!parseFeedDate(text).has_value());
    }
};

QTEST_APPLESS_MAIN(FeedDateTest)
#include "tst_feed_date.moc"
