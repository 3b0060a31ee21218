/*
 * Checks how a response body becomes text and how bytes are judged to be UTF-8. The rows fix an
 * order of evidence: a byte order mark or the zero bytes of UTF-16 beat the Content-Type label, a
 * usable label beats the XML declaration, and a body with none of these is taken as UTF-8 if it is
 * valid, else guessed, with windows-1252 as the last resort. The UTF-8 check is held against Qt's
 * own decoder, first on chosen sequences at many offsets, then on random text.
 */
#include "web/response_decoder.h"

#include "web/utf8_validation.h"

#include <QRandomGenerator>
#include <QStringDecoder>
#include <QtTest>

namespace {

bool decodesAsUtf8(QByteArrayView bytes) {
    // Stateless makes a sequence cut off at the end an error; otherwise the decoder would keep it
    // and wait for more bytes.
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    // decode() returns a lazy result, and the conversion to QString is what runs it. Without this
    // variable hasError() would have nothing to report.
    const QString ignored = decoder.decode(bytes);
    return !decoder.hasError();
}

} // namespace

class ResponseDecoderTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void bodiesDecodeByLabelMarkOrDeclaration_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");
        QTest::newRow("utf-8 label") << QByteArray("caf\xc3\xa9") << QByteArray("text/xml; charset=utf-8")
                                     << QString::fromUtf8("café");
        // E9 followed by a space is not UTF-8, so the label is proved wrong and the whole body is
        // read as windows-1252, where 93 and 94 are the curly quotes.
        QTest::newRow("windows-1252 labelled utf-8")
            << QByteArray("caf\xe9 \x93quoted\x94") << QByteArray("text/xml; charset=UTF-8")
            << QString::fromUtf8("café “quoted”");
        // Byte 81 has no character in windows-1252; it becomes the control character of the same
        // number instead of U+FFFD.
        QTest::newRow("unassigned windows-1252 byte is kept")
            << QByteArray("a\x81z") << QByteArray() << QStringLiteral("a\u0081z");
        // In real ISO-8859-1 these two bytes are control characters; the web reads that label as
        // windows-1252.
        QTest::newRow("latin-1 label means windows-1252")
            << QByteArray("\x93x\x94") << QByteArray("text/html; charset=ISO-8859-1") << QString::fromUtf8("“x”");
        QTest::newRow("quoted koi8-r label")
            << QByteArray("\xf0\xd2\xc9\xd7\xc5\xd4") << QByteArray("text/plain; charset=\"koi8-r\"")
            << QString::fromUtf8("Привет");
        QTest::newRow("iso-8859-2 label")
            << QByteArray("\xb1") << QByteArray("text/plain;charset=iso-8859-2") << QString::fromUtf8("ą");
        // B1 is ą in ISO-8859-2 but ± in windows-1252, so one byte shows whether the label was
        // found despite its mixed case, the spaces around the equals sign and the single quotes.
        QTest::newRow("label after another parameter, spaced and quoted")
            << QByteArray("\xb1") << QByteArray("text/plain; format=flowed ; CharSet = 'iso-8859-2' ")
            << QString::fromUtf8("ą");
        QTest::newRow("gb2312 declared in the XML")
            << QByteArray("<?xml version=\"1.0\" encoding=\"GB2312\"?><t>\xd6\xd0\xce\xc4</t>") << QByteArray()
            << QString::fromUtf8("<?xml version=\"1.0\" encoding=\"GB2312\"?><t>中文</t>");
        // C3 A9 is é in UTF-8 but two characters in KOI8-R, so the result tells which of the two
        // was followed.
        QTest::newRow("label wins over the declaration")
            << QByteArray("<?xml version='1.0' encoding='koi8-r'?>\xc3\xa9") << QByteArray("text/xml; charset=utf-8")
            << QString::fromUtf8("<?xml version='1.0' encoding='koi8-r'?>é");
        // The length is given because the literal holds zero bytes, at which the constructor would
        // otherwise stop.
        QTest::newRow("utf-16le with BOM") << QByteArray("\xff\xfeh\0i\0", 6) << QByteArray() << QStringLiteral("hi");
        // This mark begins with the UTF-16LE mark FF FE, so the longer one has to be tried first.
        // Read as UTF-16, the body would be a NUL, an h and another NUL.
        QTest::newRow("utf-32le with BOM")
            << QByteArray("\xff\xfe\0\0h\0\0\0", 8) << QByteArray() << QStringLiteral("h");
        QTest::newRow("BOM wins over a wrong label")
            << QByteArray("\xfe\xff\0h\0i", 6) << QByteArray("text/xml; charset=utf-8") << QStringLiteral("hi");
        QTest::newRow("utf-8 BOM is dropped") << QByteArray("\xef\xbb\xbfok") << QByteArray() << QStringLiteral("ok");
        // A declaration that can be read byte by byte as ASCII proves that the body is not UTF-16,
        // so the name it gives is not followed.
        QTest::newRow("utf-16 declared in ASCII")
            << QByteArray("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>") << QByteArray()
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>");
        QTest::newRow("unknown label is passed over")
            << QByteArray("caf\xc3\xa9") << QByteArray("text/xml; charset=x-nonsense") << QString::fromUtf8("café");
        // In UTF-7, +ADw- stands for < and +AD4- for >, so honouring the label would turn harmless
        // text into a tag.
        QTest::newRow("UTF-7 label is passed over: no markup out of plain ASCII")
            << QByteArray("+ADw-/title+AD4-") << QByteArray("text/xml; charset=UTF-7")
            << QStringLiteral("+ADw-/title+AD4-");
        QTest::newRow("UTF-7 declared in the XML is passed over")
            << QByteArray("<?xml version=\"1.0\" encoding=\"utf-7\"?><t>+ADw-b+AD4-</t>") << QByteArray()
            << QStringLiteral("<?xml version=\"1.0\" encoding=\"utf-7\"?><t>+ADw-b+AD4-</t>");
        QTest::newRow("UTF-32 label is not the web's")
            << QByteArray("<a/>") << QByteArray("text/xml; charset=utf-32") << QStringLiteral("<a/>");
        // EBCDIC gives the letters other byte values, so a decoder that took this label would
        // garble even the plain "caf".
        QTest::newRow("EBCDIC label that only iconv knows")
            << QByteArray("caf\xc3\xa9") << QByteArray("text/xml; charset=IBM037") << QString::fromUtf8("café");
        QTest::newRow("a browser's alias: windows-31j is Shift_JIS")
            << QByteArray("\x82\xa0") << QByteArray("text/plain; charset=Windows-31J") << QString::fromUtf8("あ");
        // The web maps this label to a decoder that yields a single U+FFFD however long the body
        // is, so not even its ASCII part comes through.
        QTest::newRow("iso-2022-kr label: one U+FFFD for the body")
            << QByteArray("<rss>abc</rss>") << QByteArray("text/xml; charset=iso-2022-kr") << QStringLiteral("\uFFFD");
        QTest::newRow("hz-gb-2312 declared: one U+FFFD for the body")
            << QByteArray("<?xml version='1.0' encoding='HZ-GB-2312'?><t>~{<:~}</t>") << QByteArray()
            << QStringLiteral("\uFFFD");
        // A high byte is added to F700: 80 becomes U+F780 and FF becomes U+F7FF, while ASCII stays
        // as it is.
        QTest::newRow("x-user-defined: high bytes into the private-use block")
            << QByteArray("a\x80\xff") << QByteArray("text/plain; charset=x-user-defined")
            << QStringLiteral("a\uF780\uF7FF");
        // FF cannot start a pair, so it alone is replaced and decoding resumes at CE, which still
        // pairs with C4.
        QTest::newRow("bad bytes become U+FFFD, the rest stays")
            << QByteArray("\xd6\xd0\xff\xce\xc4") << QByteArray("text/plain; charset=gb2312")
            << QString::fromUtf8("中\uFFFD文");
        // D6 is the first half of a pair whose second half is missing; it must leave a mark and
        // not vanish.
        QTest::newRow("sequence cut at the end")
            << QByteArray("ok\xd6") << QByteArray("text/plain; charset=gbk") << QString::fromUtf8("ok\uFFFD");
        // The expected string is built piece by piece so that its NUL is plainly a character of
        // the text and not an end.
        QTest::newRow("NUL bytes are kept")
            << QByteArray("a\0b", 3) << QByteArray() << QString(QStringLiteral("a")).append(QChar(0)).append(u'b');
        QTest::newRow("empty") << QByteArray() << QByteArray("text/xml; charset=koi8-r") << QString();
    }
    void bodiesDecodeByLabelMarkOrDeclaration() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        QCOMPARE(decodeResponseBody(body, contentType), text);
    }

    // A body that declares no encoding and is not UTF-8: its legacy encoding detected among those of
    // scripts other than Latin, else windows-1252; UTF-16 without a mark told by its first bytes.
    void undeclaredEncodingsAreFound_data() {
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QByteArray>("contentType");
        QTest::addColumn<QString>("text");

        QTest::newRow("EUC-JP")
            << QByteArray("<t>\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xbf\xa5\xa4\xa5\xc8\xa5\xeb\xa4\xc7\xa4\xb9</t>")
            << QByteArray("text/xml") << u"<t>日本語のタイトルです</t>"_qs;
        // The literal is split before C because C is a hex digit and would be taken into the
        // escape \x83; the Big5 row is split before D for the same reason.
        QTest::newRow("Shift_JIS") << QByteArray("<t>\x93\xfa\x96{\x8c\xea\x82\xcc\x83^\x83"
                                                 "C\x83g\x83\x8b\x82\xc5\x82\xb7</t>")
                                   << QByteArray() << u"<t>日本語のタイトルです</t>"_qs;
        QTest::newRow("GB2312, read as GB18030")
            << QByteArray(
                   "<t>\xd5\xe2\xca\xc7\xd2\xbb\xb8\xf6\xd6\xd0\xce\xc4\xb2\xa9\xbf\xcd\xb5\xc4\xb1\xea\xcc\xe2\xa3\xac"
                   "\xbb\xb6\xd3\xad\xd4\xc4\xb6\xc1\xce\xd2\xc3\xc7\xb5\xc4\xce\xc4\xd5\xc2</t>")
            << QByteArray() << u"<t>这是一个中文博客的标题，欢迎阅读我们的文章</t>"_qs;
        QTest::newRow("Big5") << QByteArray("<t>\xa4\xa4\xa4\xe5\xbc\xd0\xc3"
                                            "D\xb4\xfa\xb8\xd5</t>")
                              << QByteArray() << u"<t>中文標題測試</t>"_qs;
        // UHC extends EUC-KR, so decoding by the detector's name still gives the right text.
        QTest::newRow("EUC-KR, named UHC by the detector")
            << QByteArray("<t>\xc7\xd1\xb1\xb9\xbe\xee \xc1\xa6\xb8\xf1\xc0\xd4\xb4\xcf\xb4\xd9</t>") << QByteArray()
            << u"<t>한국어 제목입니다</t>"_qs;
        QTest::newRow("windows-1251")
            << QByteArray(
                   "<t>\xcf\xf0\xe8\xe2\xe5\xf2 \xec\xe8\xf0, \xfd\xf2\xee \xe7\xe0\xe3\xee\xeb\xee\xe2\xee\xea</t>")
            << QByteArray() << u"<t>Привет мир, это заголовок</t>"_qs;
        // The same sentence as in the windows-1251 row, in other bytes. Both are single-byte
        // Cyrillic encodings, so the detector has to tell them apart by which letters the bytes
        // would make.
        QTest::newRow("KOI8-R")
            << QByteArray(
                   "<t>\xf0\xd2\xc9\xd7\xc5\xd4 \xcd\xc9\xd2, \xdc\xd4\xcf \xda\xc1\xc7\xcf\xcc\xcf\xd7\xcf\xcb</t>")
            << QByteArray() << u"<t>Привет мир, это заголовок</t>"_qs;
        QTest::newRow("Greek") << QByteArray(
                                      "<t>\xca\xe1\xeb\xe7\xec\xdd\xf1\xe1 \xea\xfc\xf3\xec\xe5, \xe1\xf5\xf4\xfc\xf2 "
                                      "\xe5\xdf\xed\xe1\xe9 \xdd\xed\xe1\xf2 \xf4\xdf\xf4\xeb\xef\xf2</t>")
                               << QByteArray() << u"<t>Καλημέρα κόσμε, αυτός είναι ένας τίτλος</t>"_qs;
        // The detector takes this for ISO-8859-10.
        QTest::newRow("Latin text stays windows-1252") << QByteArray("<t>Espa\xf1ol, se\xf1or, M\xfcnchen</t>")
                                                       << QByteArray() << u"<t>Español, señor, München</t>"_qs;
        QTest::newRow("windows-1252 quotes")
            << QByteArray("<t>it\x92s \x93quoted\x94</t>") << QByteArray() << u"<t>it’s “quoted”</t>"_qs;
        // These are the first two bytes of the EUC-JP title above, where they spell 日; alone they
        // are too little evidence for that.
        QTest::newRow("too little text to tell: windows-1252")
            << QByteArray("<t>\xc6\xfc</t>") << QByteArray() << u"<t>Æü</t>"_qs;
        // The body of the EUC-JP row again. Its label is wrong, but having one rules out
        // detection, so the bytes fall back to windows-1252.
        QTest::newRow("a label is never second-guessed")
            << QByteArray("<t>\xc6\xfc\xcb\xdc\xb8\xec\xa4\xce\xa5\xbf\xa5\xa4\xa5\xc8\xa5\xeb\xa4\xc7\xa4\xb9</t>")
            << QByteArray("text/xml; charset=utf-8") << u"<t>ÆüËÜ¸ì¤Î¥¿¥¤¥È¥ë¤Ç¤¹</t>"_qs;
        // The zero after < gives the encoding away. The last two bytes, 2D 4E, are U+4E2D with the
        // low byte first; the big-endian row holds them the other way round.
        QTest::newRow("UTF-16LE without a mark")
            << QByteArray("<\0?\0x\0m\0l\0?\0>\0\xe9\0-N", 18) << QByteArray() << u"<?xml?>é中"_qs;
        QTest::newRow("UTF-16BE without a mark") << QByteArray("\0<\0r\0>\0\xe9N-", 10) << QByteArray() << u"<r>é中"_qs;
        // The opening < need not be the first character, and the zero bytes outweigh the label.
        QTest::newRow("UTF-16LE without a mark, white space first, a wrong label")
            << QByteArray("\n\0<\0a\0/\0>\0", 10) << QByteArray("text/xml; charset=utf-8") << u"\n<a/>"_qs;
        QTest::newRow("UTF-16LE JSON without a mark") << QByteArray("{\0}\0", 4) << QByteArray() << u"{}"_qs;
        // Here < is followed by three zeros, not by one zero and another character, so the body is
        // left as eight single-byte characters, NULs included.
        QTest::newRow("UTF-32LE without a mark is not UTF-16")
            << QByteArray("<\0\0\0a\0\0\0", 8) << QByteArray() << QString::fromUtf8(QByteArray("<\0\0\0a\0\0\0", 8));
        // Only an opening that markup or JSON could have counts as a sign of UTF-16; a letter does
        // not, so the zeros stay in the text.
        QTest::newRow("a zero after a letter is not UTF-16")
            << QByteArray("a\0b\0", 4) << QByteArray() << QString::fromUtf8(QByteArray("a\0b\0", 4));
    }

    void undeclaredEncodingsAreFound() {
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, contentType);
        QFETCH(QString, text);
        QCOMPARE(decodeResponseBody(body, contentType), text);
        // The variant that returns UTF-8 must make the same choice of encoding, so it runs on the
        // same rows.
        QCOMPARE(QString::fromUtf8(decodeResponseBodyToUtf8(body, contentType)), text);
    }

    // The check reads the bytes in blocks; each sequence is tried at every place in and across them,
    // after plain ASCII and after other non-ASCII text, with tails of several lengths.
    void utf8CheckAgreesWithTheDecoderAtEveryOffset_data() {
        QTest::addColumn<QByteArray>("sequence");
        QTest::addColumn<bool>("valid");
        QTest::newRow("the shortest form of each length") << QByteArray("\xc3\xa9\xe2\x80\x9c\xf0\x9f\x98\x80") << true;
        // These are U+0080, U+0800 and U+10000, the first code points that need two, three and
        // four bytes.
        QTest::newRow("the lowest of each length") << QByteArray("\xc2\x80\xe0\xa0\x80\xf0\x90\x80\x80") << true;
        // U+D7FF and U+E000 lie on either side of the surrogates; U+FFFF and U+10FFFF end the
        // three-byte and four-byte ranges.
        QTest::newRow("around the surrogates and the highest")
            << QByteArray("\xed\x9f\xbf\xee\x80\x80\xef\xbf\xbf\xf4\x8f\xbf\xbf") << true;
        // C1 BF would spell U+007F, which fits in one byte; the longer overlong rows likewise
        // spell U+07FF and U+FFFF, one below what their length is for.
        QTest::newRow("overlong two-byte form") << QByteArray("\xc1\xbf") << false;
        QTest::newRow("overlong NUL") << QByteArray("\xc0\x80") << false;
        QTest::newRow("overlong three-byte form") << QByteArray("\xe0\x9f\xbf") << false;
        QTest::newRow("overlong four-byte form") << QByteArray("\xf0\x8f\xbf\xbf") << false;
        QTest::newRow("first surrogate") << QByteArray("\xed\xa0\x80") << false;
        QTest::newRow("last surrogate") << QByteArray("\xed\xbf\xbf") << false;
        // F4 90 80 80 would be U+110000, one past the last code point.
        QTest::newRow("past U+10FFFF") << QByteArray("\xf4\x90\x80\x80") << false;
        QTest::newRow("lead byte past F4") << QByteArray("\xf5\x80\x80\x80") << false;
        QTest::newRow("byte FF") << QByteArray("\xff") << false;
        QTest::newRow("continuation without a lead") << QByteArray("\x80") << false;
        // The pair C3 A9 is complete, so the second A9 belongs to nothing.
        QTest::newRow("continuation after a whole sequence") << QByteArray("\xc3\xa9\xa9") << false;
        QTest::newRow("two-byte sequence cut short") << QByteArray("\xc3") << false;
        QTest::newRow("three-byte sequence cut short") << QByteArray("\xe2\x80") << false;
        QTest::newRow("four-byte sequence cut short") << QByteArray("\xf0\x9f\x98") << false;
        // C3 A9 is valid by itself, so a check that simply started again at C3 would miss the
        // unfinished E2.
        QTest::newRow("lead where a continuation belongs") << QByteArray("\xe2\xc3\xa9") << false;
        QTest::newRow("ASCII where a continuation belongs") << QByteArray("\xf0\x9f\x28\x80") << false;
    }
    void utf8CheckAgreesWithTheDecoderAtEveryOffset() {
        QFETCH(QByteArray, sequence);
        QFETCH(bool, valid);
        // Confirms the table's own verdict with Qt's decoder before the check under test is
        // measured against it.
        QCOMPARE(decodesAsUtf8(sequence), valid);
        // Offsets up to 130 carry the sequence past two boundaries of 64 bytes.
        for (int offset = 0; offset <= 130; ++offset) {
            const QByteArray ascii(offset, 'x');
            // Keeps the length equal to offset: for 5, two é of two bytes each and one x.
            const QByteArray accented = QByteArray("\xc3\xa9").repeated(offset / 2) + QByteArray(offset % 2, 'x');
            for (const QByteArray& before : {ascii, accented}) {
                // A tail of 0 leaves the sequence at the very end, where a cut one has no next
                // byte to betray it; longer tails put ordinary text after it.
                for (const int after : {0, 1, 2, 3, 17, 64}) {
                    const QByteArray text = before + sequence + QByteArray(after, 'y');
                    QVERIFY2(isValidUtf8(text) == valid, text.toHex(' ').constData());
                }
            }
        }
    }

    void utf8CheckAgreesWithTheDecoderOnRandomText() {
        // Each piece is valid by itself, so a joined text is valid until the steps below damage
        // it. The run of 70 z gives long stretches of plain ASCII.
        const QByteArray pieces[] = {"a",
                                     "<item>",
                                     "\xc3\xa9",
                                     "\xe2\x80\x9c",
                                     "\xf0\x9f\x98\x80",
                                     "\xed\x9f\xbf",
                                     "\xf4\x8f\xbf\xbf",
                                     "\xc2\x80",
                                     QByteArray(70, 'z')};
        const char strayBytes[] = "\x00\x7f\x80\x8f\x90\x9f\xa0\xbf\xc0\xc1\xc2\xdf\xe0\xed\xef\xf0\xf4\xf5\xff";
        // The fixed seed gives the same texts on each run, so a failure can be repeated.
        QRandomGenerator random(20250601);
        for (int round = 0; round < 20000; ++round) {
            QByteArray text;
            for (int count = random.bounded(40); count > 0; --count)
                text += pieces[random.bounded(int(std::size(pieces)))];
            // Changes up to two bytes. The text may still be valid afterwards, for instance with
            // 7F in place of a letter, so the decoder has to supply the expected answer. sizeof is
            // used because the list begins with a zero byte, and the 1 taken off is the literal's
            // terminator.
            for (int changes = random.bounded(3); changes > 0 && !text.isEmpty(); --changes)
                text[random.bounded(text.size())] = strayBytes[random.bounded(int(sizeof strayBytes - 1))];
            // About one text in four is cut at a random place, which may fall inside a sequence.
            if (random.bounded(4) == 0 && !text.isEmpty())
                text.truncate(random.bounded(text.size()));
            QVERIFY2(isValidUtf8(text) == decodesAsUtf8(text), text.toHex(' ').constData());
        }
    }
};

// No application object is needed, as nothing here uses an event loop or a window.
QTEST_APPLESS_MAIN(ResponseDecoderTest)
#include "tst_response_decoder.moc"
