/*
 * Runs HTML fragments through htmlToText and compares the plain text that comes back. A table
 * holds named fragments with their expected texts, and Qt Test calls the body once per table row,
 * so a new case is one more row. The expected texts pin what vanishes, such as tags, comments and
 * script source, and what has to stay as written because it never completes as markup.
 */
#include "feed/html_text.h"

#include <QtTest>

class HtmlTextTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void showsWhatABrowserShows_data() {
        QTest::addColumn<QString>("html");
        QTest::addColumn<QString>("text");

        // The > inside the quoted href belongs to the value; ending the tag there would leak y">
        // into the text.
        QTest::newRow("tags with attributes") << u"a <a href=\"x>y\">link</a> <B>b</B>"_qs << u"a link b"_qs;
        QTest::newRow("line-breaking tags become spaces")
            << u"one<br>two<BR/>three<p>four</p>"_qs << u"one two three four "_qs;
        QTest::newRow("comments and declarations") << u"a<!-- <b>x</b> -->b<!DOCTYPE html><?pi?>c"_qs << u"abc"_qs;
        QTest::newRow("named references")
            << u"&amp;&lt;&gt;&quot;&apos;&nbsp;&hellip;&eacute;&rsquo;"_qs << u"&<>\"'\u00a0…é’"_qs;
        QTest::newRow("numeric references") << u"&#8217;&#x2019;&#X41;&#0065;&#65x"_qs << u"’’AAAx"_qs;
        // The last number does not fit in 32 bits, so it must not wrap round to a valid code point
        // while its digits are read.
        QTest::newRow("invalid code points")
            << u"&#0;&#xD800;&#x110000;&#99999999999;"_qs << u"\ufffd\ufffd\ufffd\ufffd"_qs;
        QTest::newRow("decoded markup stays text") << u"&lt;b&gt;"_qs << u"<b>"_qs;
        QTest::newRow("unknown and unterminated references as written")
            << u"&bogus; &hellip &#; &#x; AT&T"_qs << u"&bogus; &hellip &#; &#x; AT&T"_qs;
        // &not is read without its semicolon, so &notit; gives the not sign and leaves "it;" as
        // text, while &hellip in the row above needs its own.
        QTest::newRow("names a browser reads without their ;")
            << u"Tom &amp Jerry &copy2025 &notit;"_qs << u"Tom & Jerry \u00A92025 \u00ACit;"_qs;
        QTest::newRow("references to C1 controls as windows-1252")
            << u"1990&#150;2000 &#147;x&#148;"_qs << u"1990\u20132000 \u201Cx\u201D"_qs;
        QTest::newRow("a < that opens no tag") << u"1 < 2 <3 a<"_qs << u"1 < 2 <3 a<"_qs;
        // The open quote swallows the >, so the tag never closes and its < goes out as text with
        // all that follows.
        QTest::newRow("unclosed quote in a tag") << u"a <b title=\"x>y"_qs << u"a <b title=\"x>y"_qs;
        QTest::newRow("unterminated tag shown as written") << u"a <b>c</b> <i d"_qs << u"a c <i d"_qs;
        QTest::newRow("unterminated comment shown as written") << u"a <!-- b <i>c</i>"_qs << u"a <!-- b <i>c</i>"_qs;
        QTest::newRow("script and style dropped with their source")
            << u"a<script type=\"text/javascript\">if (x < 1) alert('<b>');</script>b<style>p > i {}</style>c"_qs
            << u"abc"_qs;
        QTest::newRow("raw-text tags in any case, end tags with space")
            << u"a<SCRIPT>x</Script >b<Style media=\"all\">y</STYLE\n>c"_qs << u"abc"_qs;
        QTest::newRow("an end tag of another name does not end a script")
            << u"a<script>x</scripts>y</b></script>b"_qs << u"ab"_qs;
        QTest::newRow("tags whose names only start alike are shown around")
            << u"a<scripts>b</scripts><styles>c"_qs << u"abc"_qs;
        QTest::newRow("an unclosed script hides the rest") << u"a <script>alert(1) <b>b</b>"_qs << u"a "_qs;
        QTest::newRow("a stray script end tag is only a tag") << u"a</script>b"_qs << u"ab"_qs;
    }

    void showsWhatABrowserShows() {
        QFETCH(QString, html);
        QFETCH(QString, text);
        QCOMPARE(htmlToText(html), text);
    }
};

QTEST_APPLESS_MAIN(HtmlTextTest)
#include "tst_html_text.moc"
