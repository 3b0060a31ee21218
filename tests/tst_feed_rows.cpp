#include "tests/support/shown_rows.h"
#include "feed/tree_arena.h"
#include "feed/xml_document.h"
#include "window/link_policy.h"

#include <QtTest>

namespace {

// Where the trees of the parses made while it lives are built. On the heap, no arena reserves a
// region of its own, as on a system with no address space to give, and the rows' texts are copied
// to the heap as well; else trees are built in arenas as usual.
class TreeMemory {
public:
    explicit TreeMemory(bool onHeap)
        : previous_(TreeArena::limitReservations(onHeap ? 0 : std::size_t(-1))) {
        if (TreeArena(1024 * 1024).hasRegion() == onHeap)
            qFatal("the tree arena does not take the way asked for");
    }
    ~TreeMemory() { TreeArena::limitReservations(previous_); }
    TreeMemory(const TreeMemory&) = delete;
    TreeMemory& operator=(const TreeMemory&) = delete;

private:
    std::size_t previous_;
};

// A channel with its own title, link and description around `body`.
QString channel(const QString& body) {
    return QStringLiteral("<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Blog</title>"
                          "<link>http://blog.example/</link><description>About</description>%1</channel></rss>")
        .arg(body);
}

QString item(int n, bool withDate = true) {
    const QString date =
        withDate ? QStringLiteral("<pubDate>Mon, 0%1 Jun 2025 10:00:00 GMT</pubDate>").arg(n) : QString();
    return QStringLiteral("<item><title>Post %1</title><link>http://blog.example/%1</link>%2</item>").arg(n).arg(date);
}

QString threeItems() {
    return item(1) + item(2) + item(3);
}

// Rows written one per line as "serial|title|date|link", so a table can state them compactly.
QStringList describe(const QList<ShownRow>& rows) {
    QStringList lines;
    for (const ShownRow& row : rows)
        lines << QStringList{row.serial, row.title, row.date, row.link}.join(QLatin1Char('|'));
    return lines;
}

QString row(int n, const QString& date = QStringLiteral("<own>")) {
    const QString shown =
        date == QStringLiteral("<own>") ? QStringLiteral("Mon, 0%1 Jun 2025 10:00:00 GMT").arg(n) : date;
    return QStringLiteral("%1|Post %1|%2|http://blog.example/%1").arg(n).arg(shown);
}

const QStringList unavailable{QStringLiteral("Feed Unavailable|||")};

} // namespace

class FeedRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void eachItemMakesOneRowFromItsOwnChildren_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QStringList>("expected");

        const QStringList three{row(1), row(2), row(3)};
        QTest::newRow("three items") << channel(threeItems()) << three;
        QTest::newRow("channel pubDate shifts nothing")
            << channel(QStringLiteral("<pubDate>Sun, 01 Jun 2025 00:00:00 GMT</pubDate>") + threeItems()) << three;
        QTest::newRow("image block adds no row")
            << channel(QStringLiteral("<image><title>Logo</title><link>http://blog.example/</link>"
                                      "<url>http://blog.example/logo.png</url></image>") +
                       threeItems())
            << three;
        QTest::newRow("item without pubDate keeps its row, others their dates")
            << channel(item(1) + item(2, false) + item(3)) << QStringList{row(1), row(2, QString()), row(3)};
        QTest::newRow("one link only: empty list") << channel(QString()) << QStringList();
        QTest::newRow("prefixed link is not a link")
            << channel(QStringLiteral("<atom:link xmlns:atom=\"http://www.w3.org/2005/Atom\" href=\"http://x/\"/>"
                                      "<item><title>Post 1</title><atom:link href=\"http://evil.example/\"/>"
                                      "<link>http://blog.example/1</link>"
                                      "<pubDate>Mon, 01 Jun 2025 10:00:00 GMT</pubDate></item>"))
            << QStringList{row(1)};
        QTest::newRow("first of repeated children")
            << channel(
                   QStringLiteral("<item><title>Post 1</title><title>Other</title><link>http://blog.example/1</link>"
                                  "<link>http://other.example/</link>"
                                  "<pubDate>Mon, 01 Jun 2025 10:00:00 GMT</pubDate></item>"))
            << QStringList{row(1)};
        QTest::newRow("comments and processing instructions named like children passed over")
            << channel(QStringLiteral("<item><?title x?><!--title--><title>Post 1</title><?link y?>"
                                      "<link>http://blog.example/1</link><?pubDate z?>"
                                      "<pubDate>Mon, 01 Jun 2025 10:00:00 GMT</pubDate></item>"))
            << QStringList{row(1)};
        QTest::newRow("item with nothing to show makes no row")
            << channel(QStringLiteral("<item/><item><guid>x</guid><title> </title></item>") + item(1))
            << QStringList{row(1)};
        QTest::newRow("rss 1.0 items outside the channel")
            << QStringLiteral("<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
                              "xmlns=\"http://purl.org/rss/1.0/\"><channel><title>Blog</title>"
                              "<link>http://blog.example/</link><items/></channel>"
                              "<item><title>Post 1</title><link>http://blog.example/1</link></item></rdf:RDF>")
            << QStringList{QStringLiteral("1|Post 1||http://blog.example/1")};
        QTest::newRow("no title anywhere") << QStringLiteral("<rss><channel><link>http://a/</link>%1</channel></rss>")
                                                  .arg(QStringLiteral("<item><link>http://a/1</link></item>"))
                                           << unavailable;
        QTest::newRow("empty text") << QString() << unavailable;
        QTest::newRow("not xml") << QStringLiteral("Could not resolve host") << unavailable;
        QTest::newRow("truncated") << channel(threeItems()).left(180) << unavailable;
        QTest::newRow("script injected after the end: the feed kept, what follows it dropped")
            << channel(item(1)) + QStringLiteral("<item><title>Junk</title></item><script>if (i<n) go()</script>")
            << QStringList{row(1)};
        QTest::newRow("white space before the declaration")
            << QStringLiteral("\n\n  ") + channel(item(1)) << QStringList{row(1)};
        QTest::newRow("raw NUL and escape bytes")
            << channel(QStringLiteral("<item><title>Po\0st 1\x1b[31m</title><link>http://blog.exa\0mple/1</link>"
                                      "<pubDate>Mon, 01 Jun 2025 10:00:00 GMT</pubDate></item>"))
            << QStringList{QStringLiteral("1|Post 1[31m|Mon, 01 Jun 2025 10:00:00 GMT|http://blog.example/1")};
    }

    void eachItemMakesOneRowFromItsOwnChildren() {
        QFETCH(QString, feed);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(shownRows(feed)), expected);
    }

    // An item's link as a reader that follows the feed's own rules finds it: relative ones resolved
    // against xml:base and the feed's address, a missing one taken from a permalink guid.
    void itemLinksAreAbsoluteAddresses_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("feedAddress");
        QTest::addColumn<QString>("link");

        const QString address = u"http://blog.example/feeds/main.xml"_qs;
        const auto withItem = [](const QString& body) {
            return channel(u"<item><title>T</title>%1</item>"_qs.arg(body));
        };
        const auto rss = [](const QString& attributes, const QString& channelAttributes, const QString& item) {
            return u"<rss version=\"2.0\"%1><channel%2><title>Blog</title>%3</channel></rss>"_qs.arg(
                attributes, channelAttributes, item);
        };
        QTest::newRow("path-absolute link")
            << withItem(u"<link>/posts/1</link>"_qs) << address << u"http://blog.example/posts/1"_qs;
        QTest::newRow("relative path, dot segments, query and fragment")
            << withItem(u"<link> ../2025/./one?a=1&amp;b=2#c </link>"_qs) << address
            << u"http://blog.example/2025/one?a=1&b=2#c"_qs;
        QTest::newRow("network-path link takes the feed's scheme")
            << withItem(u"<link>//cdn.example/p</link>"_qs) << u"https://blog.example/feed"_qs
            << u"https://cdn.example/p"_qs;
        QTest::newRow("absolute link kept as written")
            << withItem(u"<link>https://other.example/a b</link>"_qs) << address << u"https://other.example/a b"_qs;
        QTest::newRow("no feed address: a relative link as written")
            << withItem(u"<link>/posts/1</link>"_qs) << QString() << u"/posts/1"_qs;
        QTest::newRow("xml:base on the channel wins over the address")
            << rss(QString(), u" xml:base=\"https://base.example/dir/\""_qs, u"<item><link>x</link></item>"_qs)
            << address << u"https://base.example/dir/x"_qs;
        QTest::newRow("relative xml:base inherited along root, channel, item and link")
            << rss(u" xml:base=\"/root/\""_qs, u" xml:base=\"c/\""_qs,
                   u"<item xml:base=\"i/\"><link xml:base=\"l/\">one</link></item>"_qs)
            << address << u"http://blog.example/root/c/i/l/one"_qs;
        QTest::newRow("an item's xml:base is not its sibling's")
            << rss(QString(), QString(),
                   u"<item xml:base=\"http://other.example/\"><title>A</title></item><item><link>two</link></item>"_qs)
            << address << u"http://blog.example/feeds/two"_qs;
        QTest::newRow("RSS 0.91") << u"<rss version=\"0.91\"><channel><title>Blog</title><item><title>T</title>"
                                     "<link>1.html</link></item></channel></rss>"_qs
                                  << address << u"http://blog.example/feeds/1.html"_qs;
        QTest::newRow("RSS 1.0, under the root's xml:base")
            << u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
               "xml:base=\"http://base.example/news/\"><channel><title>Blog</title></channel>"
               "<item><title>T</title><link>1</link></item></rdf:RDF>"_qs
            << address << u"http://base.example/news/1"_qs;
        QTest::newRow("no link: a permalink guid")
            << withItem(u"<guid>http://blog.example/p/1</guid>"_qs) << address << u"http://blog.example/p/1"_qs;
        QTest::newRow("an empty link: a permalink guid said so, in any case")
            << withItem(u"<link/><guid isPermaLink=\" True \">HTTPS://blog.example/p/1</guid>"_qs) << address
            << u"HTTPS://blog.example/p/1"_qs;
        QTest::newRow("a guid that is no permalink is no link")
            << withItem(u"<guid isPermaLink=\"false\">http://blog.example/p/1</guid>"_qs) << address << QString();
        QTest::newRow("a guid that is no http(s) address is no link")
            << withItem(u"<guid>urn:uuid:1b2c</guid><guid>http://blog.example/second</guid>"_qs) << address
            << QString();
        QTest::newRow("a relative guid is no link") << withItem(u"<guid>/p/1</guid>"_qs) << address << QString();
        QTest::newRow("the link wins over the guid")
            << withItem(u"<guid>http://blog.example/guid</guid><link>/link</link>"_qs) << address
            << u"http://blog.example/link"_qs;
    }

    void itemLinksAreAbsoluteAddresses() {
        QFETCH(QString, feed);
        QFETCH(QString, feedAddress);
        QFETCH(QString, link);
        const QList<ShownRow> rows = shownRows(feed, feedAddress);
        QVERIFY(!rows.isEmpty());
        QCOMPARE(rows.last().link, link);
    }

    // Resolving builds new addresses from feed text; what the window may open of them is still only
    // an absolute http(s) address.
    void resolvedLinksStillPassTheLinkPolicy_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("feedAddress");
        QTest::addColumn<bool>("opens");

        const QString address = u"http://blog.example/feed.xml"_qs;
        const auto withBase = [](const QString& base, const QString& link) {
            return u"<rss xml:base=\"%1\"><channel><title>B</title><item><link>%2</link></item></channel></rss>"_qs.arg(
                base, link);
        };
        QTest::newRow("relative against the feed's address") << withBase(u"posts/"_qs, u"1"_qs) << address << true;
        QTest::newRow("file base") << withBase(u"file:///etc/"_qs, u"passwd"_qs) << address << false;
        QTest::newRow("javascript base") << withBase(u"javascript:alert(1)//"_qs, u"x"_qs) << address << false;
        QTest::newRow("relative without address") << withBase(u"/etc/"_qs, u"passwd"_qs) << QString() << false;
        QTest::newRow("data guid") << channel(u"<item><title>T</title><guid>data:text/html,x</guid></item>"_qs)
                                   << address << false;
    }

    void resolvedLinksStillPassTheLinkPolicy() {
        QFETCH(QString, feed);
        QFETCH(QString, feedAddress);
        QFETCH(bool, opens);
        const QList<ShownRow> rows = shownRows(feed, feedAddress);
        QCOMPARE(rows.size(), 1);
        QVERIFY2(openableLink(rows.first().link).has_value() == opens, qPrintable(rows.first().link));
    }

    void textIsShownPlainOnOneLine_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");

        QTest::newRow("line breaks and runs of space")
            << QStringLiteral("\n  A   long\n\ttitle \r\n") << QStringLiteral("A long title");
        QTest::newRow("line ends of every kind, in text and CDATA")
            << QStringLiteral("a\r\nb\rc <![CDATA[d\r\ne\r]]>") << QStringLiteral("a b c d e");
        QTest::newRow("cdata") << QStringLiteral("<![CDATA[a <b>c</b>]]>") << QStringLiteral("a <b>c</b>");
        QTest::newRow("text around cdata") << QStringLiteral("x <![CDATA[y]]> z") << QStringLiteral("x y z");
        QTest::newRow("escaped markup stays literal")
            << QStringLiteral("&lt;img src=&quot;file:///etc/passwd&quot;&gt;")
            << QStringLiteral("<img src=\"file:///etc/passwd\">");
        QTest::newRow("child elements give their text")
            << QStringLiteral("a <b>bold</b> word") << QStringLiteral("a bold word");
        QTest::newRow("texts of nested elements in document order")
            << QStringLiteral("<b>a</b> <i>b<u>c</u>d</i>e") << QStringLiteral("a bcde");
        QTest::newRow("control references dropped, NEL is a line break")
            << QStringLiteral("&#x1b;[2J&#x7f;&#x85;x&#x9;y") << QStringLiteral("[2J x y");
        QTest::newRow("references to NUL cut nothing")
            << QStringLiteral("a[&#0;]b[&#x00;]c") << QStringLiteral("a[]b[]c");
        QTest::newRow("bidirectional override") << QStringLiteral("\u202Egpj.exe\u2066") << QStringLiteral("gpj.exe");
        QTest::newRow("non-breaking and wide spaces are white space")
            << QStringLiteral("a\u00A0\u00A0b\u3000c\u2003d\u1680e\u205Ff\u202Fg") << QStringLiteral("a b c d e f g");
        QTest::newRow("line and paragraph separators are white space")
            << QStringLiteral("\u2028a\u2029b\u2028") << QStringLiteral("a b");
        QTest::newRow("C1 control dropped, letters around it kept")
            << QStringLiteral("\u00E9&#x9b;\u00F6&#x80;\u00FF") << QStringLiteral("\u00E9\u00F6\u00FF");
        QTest::newRow("other letters and marks kept as they stand")
            << QStringLiteral("\u00C9migr\u00E9 \u2030 \u20AC \U0001F600 \u4E2D")
            << QStringLiteral("\u00C9migr\u00E9 \u2030 \u20AC \U0001F600 \u4E2D");
        QTest::newRow("HTML named references decoded")
            << QStringLiteral("Tom&nbsp;&amp;&nbsp;Jerry&hellip; caf&eacute; &NotNestedGreaterGreater;")
            << QStringLiteral("Tom & Jerry\u2026 caf\u00E9 \u2AA2\u0338");
        QTest::newRow("a reference is decoded once")
            << QStringLiteral("&amp;lt;b&amp;gt; &amp;nbsp;") << QStringLiteral("&lt;b&gt; &nbsp;");
        QTest::newRow("unknown, unterminated and bare references kept as written")
            << QStringLiteral("&bogus; &nbsp &#xZZ; &") << QStringLiteral("&bogus; &nbsp &#xZZ; &");
        QTest::newRow("references in CDATA stay as written")
            << QStringLiteral("<![CDATA[&amp;]]>") << QStringLiteral("&amp;");
        // Long texts are checked eight bytes at a time, the last eight read again: what changes
        // is found on either side of a boundary and in the bytes read twice.
        QTest::newRow("two spaces across eight bytes")
            << QStringLiteral("abcdefg  hijklmno pqrstuv  w") << QStringLiteral("abcdefg hijklmno pqrstuv w");
        QTest::newRow("space ending a long text") << QStringLiteral("abcdefghij ") << QStringLiteral("abcdefghij");
        QTest::newRow("white space and controls past eight bytes")
            << QStringLiteral("abcdefghijklmnop qrstuvwx yz!")
            << QStringLiteral("abcdefgh ijklmnop qrstuvwx yz!");
        QTest::newRow("quotes and dashes past eight bytes kept")
            << QStringLiteral("“Quoted” – été … long enough") << QStringLiteral("“Quoted” – été … long enough");
        QTest::newRow("references between spaces")
            << QStringLiteral("long text a &#0; b, a &nbsp; b, a&#32; b, a &amp; b &#x2028;")
            << QStringLiteral("long text a b, a b, a b, a & b");
    }

    void textIsShownPlainOnOneLine() {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        const QList<ShownRow> rows =
            shownRows(channel(QStringLiteral("<item><title>%1</title><link>http://a/</link></item>").arg(title)));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, shown);
    }

    // A document that fails the strict parse is read again leniently: the rows really there are listed.
    void illFormedFeedsListTheirItems_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QStringList>("expected");

        const QString atomEntry = QStringLiteral("<entry><title>Post %1</title><link href=\"http://blog.example/%1\"/>"
                                                 "<updated>2025-06-0%1T10:00:00Z</updated><summary type=\"xhtml\"><div "
                                                 "xmlns=\"http://www.w3.org/1999/xhtml\">"
                                                 "%2</div></summary></entry>");
        QTest::newRow("Atom XHTML summary with a tag mismatch")
            << QStringLiteral("<feed xmlns=\"http://www.w3.org/2005/Atom\"><title>Blog</title>%1%2%3</feed>")
                   .arg(atomEntry.arg(1).arg(QStringLiteral("<p>fine</p>")),
                        atomEntry.arg(2).arg(QStringLiteral("<p><b>bold</p></b><br>")),
                        atomEntry.arg(3).arg(QStringLiteral("<em>x</strong>")))
            << QStringList{QStringLiteral("1|Post 1|2025-06-01T10:00:00Z|http://blog.example/1"),
                           QStringLiteral("2|Post 2|2025-06-02T10:00:00Z|http://blog.example/2"),
                           QStringLiteral("3|Post 3|2025-06-03T10:00:00Z|http://blog.example/3")};
        QTest::newRow("unescaped & and stray < in a title")
            << channel(
                   QStringLiteral("<item><title>Tom & Jerry &nbsp;< 3</title><link>http://blog.example/1?a=1&b=2</link>"
                                  "</item>") +
                   item(2))
            << QStringList{QStringLiteral("1|Tom & Jerry < 3||http://blog.example/1?a=1&b=2"), row(2)};
        QTest::newRow("unclosed element inside an item's content")
            << channel(QStringLiteral("<item><title>Post 1</title><description><b>never closed</description>"
                                      "<link>http://blog.example/1</link></item>") +
                       item(2))
            << QStringList{QStringLiteral("1|Post 1||http://blog.example/1"), row(2)};
        QTest::newRow("unquoted and duplicate attributes")
            << QStringLiteral("<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>T</title>"
                              "<link href=http://blog.example/1 href=\"http://x/\" rel=alternate></link><x></y>"
                              "</entry></feed>")
            << QStringList{QStringLiteral("1|T||http://blog.example/1")};
        QTest::newRow("entities still not expanded")
            << QStringLiteral("<!DOCTYPE rss [<!ENTITY e \"EXPANDED\"><!ENTITY f SYSTEM \"file:///etc/passwd\">]>") +
                   channel(QStringLiteral("<item><title>[&e;&f;] <b>x</title></item>"))
            << QStringList{QStringLiteral("1|[&e;&f;] x||")};
        QTest::newRow("an HTML page is no feed")
            << QStringLiteral("<html><head><title>Oops</title></head><body><p>a & b<br></body></html>") << unavailable;
        QTest::newRow("a feed cut short is no feed") << channel(item(1) + item(2)).left(150) << unavailable;
        QTest::newRow("three items, then 50,000 unclosed elements")
            << channel(threeItems() + QStringLiteral("<p>").repeated(50000) + QStringLiteral("deep"))
            << QStringList{row(1), row(2), row(3)};
        QTest::newRow("three items, then 50,000 elements never closed, nor the feed")
            << channel(threeItems()).replace(QStringLiteral("</channel></rss>"), QStringLiteral("<p>").repeated(50000))
            << QStringList{row(1), row(2), row(3)};
        QTest::newRow("a feed cut short with 999 elements open is still no feed")
            << channel(threeItems()).replace(QStringLiteral("</channel></rss>"), QStringLiteral("<p>").repeated(997))
            << unavailable;
        QTest::newRow("50,000 unclosed elements inside an item")
            << channel(item(1) +
                       QStringLiteral("<item><title>Post 2</title><description>%1</description>"
                                      "<link>http://blog.example/2</link></item>")
                           .arg(QStringLiteral("<b>").repeated(50000)) +
                       item(3))
            << QStringList{row(1), QStringLiteral("2|Post 2||http://blog.example/2"), row(3)};
    }

    void illFormedFeedsListTheirItems() {
        QFETCH(QString, feed);
        QFETCH(QStringList, expected);
        QVERIFY(XmlDocument().load(feed.toUtf8()) != XmlDocument::Outcome::Parsed);
        QCOMPARE(describe(shownRows(feed)), expected);
    }

    void hostileDocumentsStayBounded_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("title");

        const QString deep =
            QStringLiteral("<x>").repeated(200000) + QStringLiteral("deep") + QStringLiteral("</x>").repeated(200000);
        QTest::newRow("nesting 200,000 deep")
            << channel(QStringLiteral("<item><title>%1</title></item>").arg(deep)) << QStringLiteral("deep");
        QTest::newRow("entities are not expanded")
            << QStringLiteral("<!DOCTYPE rss [<!ENTITY a \"AAAAAAAAAA\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;&a;&a;\">"
                              "<!ENTITY f SYSTEM \"file:///etc/passwd\">]>") +
                   channel(QStringLiteral("<item><title>[&b;&f;]</title></item>"))
            << QStringLiteral("[&b;&f;]");
    }

    void hostileDocumentsStayBounded() {
        QFETCH(QString, feed);
        QFETCH(QString, title);
        const QList<ShownRow> rows = shownRows(feed);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, title);
    }

    void floodsOfElementsStayBounded_data() {
        QTest::addColumn<bool>("onHeap");
        QTest::newRow("trees in arenas") << false;
        QTest::newRow("trees on the heap") << true;
    }

    // A flood of tiny elements cannot grow a tree many times its size: empty ones are dropped, and a
    // text whose tree would still take more than ten times its size is refused, wherever the tree is built.
    void floodsOfElementsStayBounded() {
        QFETCH(bool, onHeap);
        const TreeMemory memory(onHeap);
        const FeedListing emptyItems = listFeedDocument(channel(QStringLiteral("<item/>").repeated(300000) + item(1) +
                                                                QStringLiteral("<![CDATA[<kept/>]]><item />"))
                                                            .toUtf8());
        QVERIFY(emptyItems);
        QCOMPARE(emptyItems.rows.size(), size_t(1));
        QCOMPARE(emptyItems.rows[0].title, std::string_view("Post 1"));

        const FeedListing attributes =
            listFeedDocument(channel(QStringLiteral("<a b=\"\"/>").repeated(300000) + item(1)).toUtf8());
        QCOMPARE(attributes.failure, FeedListing::Failure::TooLarge);
        QCOMPARE(attributes.failureText(), QStringLiteral("The document holds too many elements to list."));
    }

    // The rows' texts are kept in memory the spent tree leaves behind, reused by later parses, or
    // on the heap where the tree was built there: a listing's rows stay whole after its body is
    // gone and other feeds, small and large, have been read, whether the body was shared with its
    // sender or handed over.
    void rowsOutliveTheirDocument_data() {
        QTest::addColumn<int>("items");
        QTest::addColumn<bool>("shared");
        QTest::addColumn<bool>("onHeap");
        for (const bool onHeap : {false, true}) {
            const char* const where = onHeap ? "trees on the heap" : "trees in arenas";
            QTest::addRow("small, handed over, %s", where) << 3 << false << onHeap;
            QTest::addRow("small, shared, %s", where) << 3 << true << onHeap;
            QTest::addRow("large, handed over, %s", where) << 20000 << false << onHeap;
            QTest::addRow("large, shared, %s", where) << 20000 << true << onHeap;
        }
    }

    void rowsOutliveTheirDocument() {
        QFETCH(int, items);
        QFETCH(bool, shared);
        QFETCH(bool, onHeap);
        const TreeMemory memory(onHeap);
        const auto feedOf = [](int count, const QString& word) {
            QString body;
            for (int n = 1; n <= count; ++n)
                body += item(n).replace(QStringLiteral("Post"), word) + QStringLiteral("<description>") +
                        QStringLiteral("filler ").repeated(20) + QStringLiteral("</description>");
            return channel(body).toUtf8();
        };
        QByteArray body = feedOf(items, QStringLiteral("Kept"));
        const FeedListing kept = listFeedDocument(shared ? body : std::move(body));
        body = QByteArray();
        for (const int count : {items, 3, 30000}) {
            const FeedListing other = listFeedDocument(feedOf(count, QStringLiteral("Other")));
            QCOMPARE(other.rows.size(), size_t(count));
        }
        QCOMPARE(kept.rows.size(), size_t(items));
        for (const int n : {1, items / 2 + 1, items}) {
            const FeedRow& row = kept.rows[size_t(n - 1)];
            QCOMPARE(QString::fromUtf8(row.title.data(), qsizetype(row.title.size())),
                     QStringLiteral("Kept %1").arg(n));
            QCOMPARE(QString::fromUtf8(row.link.data(), qsizetype(row.link.size())),
                     QStringLiteral("http://blog.example/%1").arg(n));
        }
    }

    // The NUL that sets off the dropping of raw control characters is found at any place in the text,
    // near its end included.
    void rawControlsAreDroppedWhereverANulStands() {
        for (int before = 0; before <= 130; ++before) {
            XmlDocument document;
            const QByteArray text = "<r>" + QByteArray(before, ' ') + QByteArray("<t>a\0b\x1b</t></r>", 15);
            QCOMPARE(document.load(text), XmlDocument::Outcome::Parsed);
            std::string scratch;
            QCOMPARE(XmlNode(document.root().child("t")).shownText(scratch), std::string_view("ab"));
        }
    }
};

QTEST_APPLESS_MAIN(FeedRowsTest)
#include "tst_feed_rows.moc"
