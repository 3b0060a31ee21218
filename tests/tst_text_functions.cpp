/*
 * Checks the Split, Join, Replace, Reverse and InStrRev functions of the text namespace through
 * tables of inputs and expected results. A slot ending in _data fills the table, and Qt Test then
 * runs the slot of the same name once per row, which fetches the columns by name. Replace is also
 * compared with a slow rewriting model on pseudo-random texts, so its rules are held both by
 * hand-picked rows and by that model. The last table holds calls instead of texts and expects each
 * of them to raise a RuntimeError with a given code.
 */
#include "common/runtime_error.h"
#include "text/text_functions.h"

#include <QRandomGenerator>
#include <QtTest>

#include <functional>

using ThrowingCall = std::function<void()>;
// Lets a callable be a column type of a test table. The macro specialises a template of the global
// namespace, so it stands outside the unnamed namespace, and it comes before the first addColumn
// and QFETCH that use the type.
Q_DECLARE_METATYPE(ThrowingCall)

namespace {

// Holds "abc" at positions 1 and 4 and "bc" at 2 and 5, so a search from the back has an earlier
// occurrence to fall back on. Its static storage lets the capture-free lambdas of the misuse table
// use it after their _data slot has returned.
const QString kFull = QStringLiteral("abcabc");

// Replace as a plain rewrite of the working text after every replacement, with the runtime's
// own search: the slow, obviously faithful form the real one must agree with.
QString replaceByRewriting(QString working, const QString& find, const QString& replacement, int start, int count,
                           Qt::CaseSensitivity sensitivity) {
    // An empty find text matches at every position, so the loop below would never end. The
    // equality test also affects the result: replacing "a" by "a" without regard to case would
    // otherwise turn "aAa" into "aaa".
    if (find.isEmpty() || replacement == find)
        return working;
    int done = 0;
    // The start counts from 1 and must be at least 1, because indexOf takes a negative position as
    // counted from the end. Each further search begins behind the inserted text, so a replacement
    // is never searched again: "aa" with "a" to "ba" becomes "baa", is searched on from index 2,
    // and ends as "baba".
    for (qsizetype found = working.indexOf(find, start - 1, sensitivity); found >= 0;
         found = working.indexOf(find, found + replacement.size(), sensitivity)) {
        working = working.left(found) + replacement + working.mid(found + find.size());
        ++done;
        // Tested only after a replacement, so a count of 0 or -3 still replaces once; -1 alone
        // means no limit.
        if (count != -1 && done >= count)
            break;
    }
    return working;
}

// Gives a text of 0 to maxLength characters, both ends included, since bounded leaves out its
// upper limit.
QString randomText(QRandomGenerator& random, int maxLength) {
    // Four characters only, so that short find texts occur often. Having "a" in both cases makes
    // the two comparison modes give different results.
    static const QString alphabet = QStringLiteral("aAb:");
    QString result;
    for (int length = random.bounded(maxLength + 1); length > 0; --length)
        result += alphabet.at(random.bounded(static_cast<int>(alphabet.size())));
    return result;
}

} // namespace

// Qt Test finds the tests as private slots through the meta-object, so a new test must be declared
// in that section. A table slot must carry the exact name of its test plus _data.
class TextFunctionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void splitCutsAtEveryDelimiterUpToTheLimit_data() {
        // The values of each row below must follow the order and the types of these columns, and
        // the names must match those in QFETCH.
        QTest::addColumn<QString>("sIn");
        QTest::addColumn<QString>("sDelim");
        QTest::addColumn<int>("nLimit");
        QTest::addColumn<int>("bCompare");
        QTest::addColumn<QStringList>("expected");

        const QString colon = QStringLiteral(":");
        QTest::newRow("no limit") << "a:b:c" << colon << -1 << 0 << QStringList{"a", "b", "c"};
        // The limit counts cuts, not parts: one cut leaves two parts, and the rest keeps its
        // delimiters.
        QTest::newRow("limit 1 keeps the remainder uncut") << "a:b:c" << colon << 1 << 0 << QStringList{"a", "b:c"};
        QTest::newRow("limit 2") << "a:b:c" << colon << 2 << 0 << QStringList{"a", "b", "c"};
        // Only -1 lifts the limit. Any other value below 1 acts like 1, the same rule that Replace
        // has for its count.
        QTest::newRow("limit 0 still cuts once") << "a:b:c" << colon << 0 << 0 << QStringList{"a", "b:c"};
        QTest::newRow("limit -2 still cuts once") << "a:b:c" << colon << -2 << 0 << QStringList{"a", "b:c"};
        QTest::newRow("limit above the cuts") << "a:b:c" << colon << 9 << 0 << QStringList{"a", "b", "c"};
        QTest::newRow("no delimiter in the text") << "abc" << colon << -1 << 0 << QStringList{"abc"};
        // An empty text gives one empty part, not an empty list. The round trip in the test relies
        // on this, because Join raises an error for a list without elements.
        QTest::newRow("empty text") << "" << colon << -1 << 0 << QStringList{""};
        QTest::newRow("delimiters at both ends") << ":a:" << colon << -1 << 0 << QStringList{"", "a", ""};
        QTest::newRow("neighbouring delimiters") << "a::b" << colon << -1 << 0 << QStringList{"a", "", "b"};
        QTest::newRow("lone delimiter") << ":" << colon << -1 << 0 << QStringList{"", ""};
        QTest::newRow("empty delimiter is never searched") << "a:b"
                                                           << "" << -1 << 0 << QStringList{"a:b"};
        // Mode 7 is not a known one, yet no error is expected: an empty delimiter returns the text
        // before the mode matters. With a delimiter to search for, an unknown mode raises an
        // error, as the misuse table shows.
        QTest::newRow("empty delimiter with an unknown mode") << "a:b"
                                                              << "" << -1 << 7 << QStringList{"a:b"};
        QTest::newRow("text comparison ignores case") << "aXbxc"
                                                      << "x" << -1 << 1 << QStringList{"a", "b", "c"};
        QTest::newRow("binary comparison is exact") << "aXbxc"
                                                    << "x" << -1 << 0 << QStringList{"aXb", "c"};
        QTest::newRow("text comparison beyond ASCII") << "aÄbäc"
                                                      << "ä" << -1 << 1 << QStringList{"a", "b", "c"};
        QTest::newRow("delimiter of several characters") << "a--b--c"
                                                         << "--" << -1 << 0 << QStringList{"a", "b", "c"};
        // The cut takes the first two dashes of three, and the search goes on behind them, so the
        // third stays with "b".
        QTest::newRow("overlapping delimiter cut from the left") << "a---b"
                                                                 << "--" << -1 << 0 << QStringList{"a", "-b"};
        // Nothing protects a colon inside a field, so the time falls into three parts. The four
        // fields before it keep their indexes 0 to 3.
        QTest::newRow("branding record with a time of day")
            << "m@x.example:Blog:x.example/feed:x.example:12:00:00 AM" << colon << -1 << 0
            << QStringList{"m@x.example", "Blog", "x.example/feed", "x.example", "12", "00", "00 AM"};
    }
    void splitCutsAtEveryDelimiterUpToTheLimit() {
        QFETCH(QString, sIn);
        QFETCH(QString, sDelim);
        QFETCH(int, nLimit);
        QFETCH(int, bCompare);
        QFETCH(QStringList, expected);

        const QStringList parts = text::Split(sIn, sDelim, nLimit, bCompare);
        QCOMPARE(parts, expected);
        // Joining must restore the input whatever the limit was, as uncut delimiters stay in the
        // last part. This holds for exact comparison only: "aXbxc" cut at "x" without regard to
        // case would come back as "axbxc".
        if (bCompare == text::BinaryCompare)
            QCOMPARE(text::Join(parts, sDelim), sIn);
    }

    void joinPutsTheDelimiterBetweenNeighboursOnly_data() {
        QTest::addColumn<QStringList>("source");
        QTest::addColumn<QString>("sDelim");
        QTest::addColumn<QString>("expected");

        QTest::newRow("three elements") << QStringList{"a", "b", "c"} << ":"
                                        << "a:b:c";
        QTest::newRow("one element") << QStringList{"a"} << ":"
                                     << "a";
        // Two empty elements still have one delimiter between them; n elements take n - 1
        // delimiters.
        QTest::newRow("two empty elements") << QStringList{"", ""} << ":"
                                            << ":";
        QTest::newRow("empty delimiter") << QStringList{"a", "b"} << ""
                                         << "ab";
        QTest::newRow("delimiter of several characters") << QStringList{"a", "b", "c"} << ", "
                                                         << "a, b, c";
    }
    void joinPutsTheDelimiterBetweenNeighboursOnly() {
        QFETCH(QStringList, source);
        QFETCH(QString, sDelim);
        QFETCH(QString, expected);

        QCOMPARE(text::Join(source, sDelim), expected);
    }

    void splitAndJoinDefaultToOneSpace() {
        // The list stands in extra parentheses because the preprocessor would take the commas
        // inside the braces as separating macro arguments.
        QCOMPARE(text::Split(QStringLiteral("a b c")), (QStringList{"a", "b", "c"}));
        QCOMPARE(text::Join({"a", "b"}), QStringLiteral("a b"));
    }

    void replaceWorksFromTheStartUpToTheCount_data() {
        QTest::addColumn<QString>("sIn");
        QTest::addColumn<QString>("sFind");
        QTest::addColumn<QString>("sReplace");
        QTest::addColumn<int>("nStart");
        QTest::addColumn<int>("nCount");
        QTest::addColumn<int>("bCompare");
        QTest::addColumn<QString>("expected");

        QTest::newRow("every occurrence") << "a:b:c"
                                          << ":"
                                          << "-" << 1 << -1 << 0 << "a-b-c";
        QTest::newRow("count 1") << "a:b:c"
                                 << ":"
                                 << "-" << 1 << 1 << 0 << "a-b:c";
        QTest::newRow("count 2") << "a:b:c"
                                 << ":"
                                 << "-" << 1 << 2 << 0 << "a-b-c";
        QTest::newRow("count 0 still replaces once") << "a:b:c"
                                                     << ":"
                                                     << "-" << 1 << 0 << 0 << "a-b:c";
        QTest::newRow("count -3 still replaces once") << "a:b:c"
                                                      << ":"
                                                      << "-" << 1 << -3 << 0 << "a-b:c";
        // Position 3 is the "b", so the colon at position 2 is passed over, and the result still
        // contains the text before the start.
        QTest::newRow("start keeps the front unchanged") << "a:b:c"
                                                         << ":"
                                                         << "-" << 3 << -1 << 0 << "a:b-c";
        QTest::newRow("start on the last character") << "a:b:"
                                                     << ":"
                                                     << "-" << 4 << -1 << 0 << "a:b-";
        QTest::newRow("start beyond the end") << "a:b:c"
                                              << ":"
                                              << "-" << 9 << -1 << 0 << "a:b:c";
        QTest::newRow("replacement holding the find text") << "aa"
                                                           << "a"
                                                           << "ba" << 1 << -1 << 0 << "baba";
        QTest::newRow("longer replacement") << "a:b:c"
                                            << ":"
                                            << "::" << 1 << -1 << 0 << "a::b::c";
        QTest::newRow("empty replacement") << "a:b"
                                           << ":"
                                           << "" << 1 << -1 << 0 << "ab";
        QTest::newRow("find text of several characters") << "x--y--z"
                                                         << "--"
                                                         << "+" << 1 << -1 << 0 << "x+y+z";
        QTest::newRow("overlaps replaced from the left") << "aaa"
                                                         << "aa"
                                                         << "b" << 1 << -1 << 0 << "ba";
        QTest::newRow("binary comparison is exact") << "aAa"
                                                    << "a"
                                                    << "x" << 1 << -1 << 0 << "xAx";
        QTest::newRow("text comparison ignores case") << "aAa"
                                                      << "a"
                                                      << "x" << 1 << -1 << 1 << "xxx";
        QTest::newRow("text comparison beyond ASCII") << "äÄä"
                                                      << "Ä"
                                                      << "o" << 1 << -1 << 1 << "ooo";
        // Start 0 is an error for an ordinary call, but an empty find text returns the input
        // before the start is checked. The row with equal find and replacement texts expects the
        // same order.
        QTest::newRow("empty find text, even at start 0") << "a:b"
                                                          << ""
                                                          << "x" << 0 << -1 << 0 << "a:b";
        QTest::newRow("replacement equal to the find text, at start 0") << "a:b"
                                                                        << ":"
                                                                        << ":" << 0 << -1 << 0 << "a:b";
        // "a" and "A" match in this mode, but they do not count as equal texts, so the replacement
        // takes place and changes the case.
        QTest::newRow("equality of find and replacement is exact") << "aAa"
                                                                   << "a"
                                                                   << "A" << 1 << -1 << 1 << "AAA";
        QTest::newRow("empty text") << ""
                                    << ":"
                                    << "-" << 1 << -1 << 0 << "";
    }
    void replaceWorksFromTheStartUpToTheCount() {
        QFETCH(QString, sIn);
        QFETCH(QString, sFind);
        QFETCH(QString, sReplace);
        QFETCH(int, nStart);
        QFETCH(int, nCount);
        QFETCH(int, bCompare);
        QFETCH(QString, expected);

        QCOMPARE(text::Replace(sIn, sFind, sReplace, nStart, nCount, bCompare), expected);
    }

    // The replacement is built front to back; it must agree with rewriting the working text.
    void replaceAgreesWithRewritingTheWorkingText() {
        // The fixed seed gives the same sequence in every run, so a failing round can be repeated.
        QRandomGenerator random(20261218);
        for (int round = 0; round < 3000; ++round) {
            const QString in = randomText(random, 12);
            const QString find = randomText(random, 2);
            const QString replacement = randomText(random, 3);
            // Runs from 1 to 14, so it can lie beyond a text of at most 12 characters. It leaves
            // out 0, which Replace rejects and the model would misread.
            const int start = random.bounded(1, 15);
            // Runs from -1 to 3, which covers no limit, the odd case of 0, and real limits.
            const int count = random.bounded(-1, 4);
            const int mode = random.bounded(2);
            const auto sensitivity = mode == text::TextCompare ? Qt::CaseInsensitive : Qt::CaseSensitive;
            QCOMPARE(text::Replace(in, find, replacement, start, count, mode),
                     replaceByRewriting(in, find, replacement, start, count, sensitivity));
        }
    }

    void reverseMovesEachSixteenBitCharacterByItself_data() {
        QTest::addColumn<QString>("sIn");
        QTest::addColumn<QString>("expected");

        QTest::newRow("three characters") << "abc"
                                          << "cba";
        QTest::newRow("one character") << "a"
                                       << "a";
        QTest::newRow("empty text") << ""
                                    << "";
        // The emoji takes two 16-bit units, 0xD83D and 0xDE00. Reversing unit by unit swaps them,
        // which is no longer a valid pair, so the expected text is put together from single QChar
        // values.
        QTest::newRow("surrogate pair") << QStringLiteral("a\U0001F600")
                                        << (QString(QChar(0xDE00)) + QChar(0xD83D) + u'a');
    }
    void reverseMovesEachSixteenBitCharacterByItself() {
        QFETCH(QString, sIn);
        QFETCH(QString, expected);

        QCOMPARE(text::Reverse(sIn), expected);
    }

    // The start counts from the end of the text, while the result counts from the front, beginning
    // at 1, with 0 for not found. A start of n leaves out the last n - 1 characters: for "abcabc"
    // and start 4 only "abc" remains, so "bc" is found at 2; with start 5 only "ab" remains, and
    // the result is 0.
    void inStrRevFindsTheLastOccurrenceEndingBeforeTheStart_data() {
        QTest::addColumn<QString>("sIn");
        QTest::addColumn<QString>("sFind");
        QTest::addColumn<int>("nStart");
        QTest::addColumn<int>("bCompare");
        QTest::addColumn<int>("expected");

        QTest::newRow("bc, whole text") << kFull << "bc" << 1 << 0 << 5;
        QTest::newRow("bc, start 2") << kFull << "bc" << 2 << 0 << 2;
        QTest::newRow("bc, start 4") << kFull << "bc" << 4 << 0 << 2;
        QTest::newRow("bc, start 5") << kFull << "bc" << 5 << 0 << 0;
        QTest::newRow("bc, start beyond the text") << kFull << "bc" << 7 << 0 << 0;
        QTest::newRow("abc, whole text") << kFull << "abc" << 1 << 0 << 4;
        QTest::newRow("abc, start 4") << kFull << "abc" << 4 << 0 << 1;
        // Overlaps count here: the "aa" at position 2 is found although it shares a character with
        // the one at 1.
        QTest::newRow("overlapping occurrences") << "aaa"
                                                 << "aa" << 1 << 0 << 2;
        QTest::newRow("binary comparison is exact") << kFull << "BC" << 1 << 0 << 0;
        QTest::newRow("text comparison ignores case") << kFull << "BC" << 1 << 1 << 5;
        QTest::newRow("empty text") << ""
                                    << "a" << 1 << 0 << 0;
        QTest::newRow("find text longer than the text") << "ab"
                                                        << "abc" << 1 << 0 << 0;
        // An empty find text is found just behind the searched part: 3 + 1 = 4 for the whole text,
        // and 1 + 1 = 2 from start 3, where only "a" remains. Once nothing remains, the result is
        // 0.
        QTest::newRow("empty find text, whole text") << "abc"
                                                     << "" << 1 << 0 << 4;
        QTest::newRow("empty find text, start 3") << "abc"
                                                  << "" << 3 << 0 << 2;
        QTest::newRow("empty find text, start beyond the text") << "abc"
                                                                << "" << 4 << 0 << 0;
        QTest::newRow("empty find text in the empty text") << ""
                                                           << "" << 1 << 0 << 0;
    }
    void inStrRevFindsTheLastOccurrenceEndingBeforeTheStart() {
        QFETCH(QString, sIn);
        QFETCH(QString, sFind);
        QFETCH(int, nStart);
        QFETCH(int, bCompare);
        QFETCH(int, expected);

        QCOMPARE(text::InStrRev(sIn, sFind, nStart, bCompare), expected);
    }

    void inStrRevDefaultsToTheWholeTextUnderBinaryComparison() {
        QCOMPARE(text::InStrRev(kFull, QStringLiteral("bc")), 5);
        QCOMPARE(text::InStrRev(kFull, QStringLiteral("BC")), 0);
    }

    // The rows only store the calls; each runs later, inside the test's try block.
    void misuseIsRaisedWithItsRuntimeErrorCode_data() {
        QTest::addColumn<ThrowingCall>("call");
        QTest::addColumn<int>("code");

        const int invalid = RuntimeError::InvalidArgument;
        QTest::newRow("InStrRev at start 0") << ThrowingCall([] { text::InStrRev(kFull, "bc", 0); }) << invalid;
        // Unlike in Replace, an empty find text does not excuse a bad start here.
        QTest::newRow("InStrRev at a negative start") << ThrowingCall([] { text::InStrRev(kFull, "", -4); }) << invalid;
        QTest::newRow("InStrRev in the empty text at start 0")
            << ThrowingCall([] { text::InStrRev("", "a", 0); }) << invalid;
        QTest::newRow("Replace at start 0") << ThrowingCall([] { text::Replace("a:b", ":", "-", 0); }) << invalid;
        // The start is checked even when there is no text to search.
        QTest::newRow("Replace at a negative start in the empty text")
            << ThrowingCall([] { text::Replace("", ":", "-", -1); }) << invalid;
        QTest::newRow("Split under an unknown mode") << ThrowingCall([] { text::Split("a:b", ":", -1, 2); }) << invalid;
        QTest::newRow("InStrRev under a negative mode")
            << ThrowingCall([] { text::InStrRev(kFull, "b", 1, -1); }) << invalid;
        QTest::newRow("Join of nothing") << ThrowingCall([] { text::Join({}, ":"); })
                                         << RuntimeError::SubscriptOutOfRange;
    }
    void misuseIsRaisedWithItsRuntimeErrorCode() {
        QFETCH(ThrowingCall, call);
        QFETCH(int, code);

        try {
            call();
            // Reached only when the call returns normally, so a call that raises nothing fails its
            // row. An exception of another type is not caught here and does not pass either.
            QFAIL("no error was raised");
        } catch (const RuntimeError& error) {
            // The domain is compared as well, so the right number under another domain does not
            // pass.
            QCOMPARE(error.domain(), RuntimeError::Domain::Runtime);
            QCOMPARE(error.code(), code);
            QVERIFY(!error.description().isEmpty());
        }
    }
};

// Runs the tests without creating an application object, as none of them needs an event loop. The
// moc output included below has to follow the class, because Q_OBJECT is used in a source file.
QTEST_APPLESS_MAIN(TextFunctionsTest)
#include "tst_text_functions.moc"
