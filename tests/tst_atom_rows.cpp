/*
 * Passes Atom, RSS 1.0 and RSS 2.0 text through shownRows() and compares the serials, titles,
 * dates and links it returns. The helpers in the unnamed namespace wrap small fragments into whole
 * feeds and squeeze the resulting rows into strings, so a case states little more than the part it
 * is about. Qt Test runs each _data slot first, then calls the slot of the same name once per row
 * of that table. The cases share no state. Later groups cover how links resolve and are then
 * judged by openableLink(), and how very large feeds keep their row count.
 */
#include "tests/support/shown_rows.h"
#include "window/link_policy.h"

#include <QtTest>

namespace {

// An Atom feed (default namespace) with its own title and links around `entries`.
QString atomFeed(const QString& entries, const QString& feedAttributes = QString()) {
    // One arg() call with both values fills %1 and %2 in a single pass, so a "%1" inside the
    // entries would stay as it is; two chained calls would replace it. The feed's own title, links
    // and date come before the entries, so a reader that mixed them up with an entry's would show
    // "Blog" or the feed's address.
    return u"<?xml version=\"1.0\" encoding=\"utf-8\"?><feed xmlns=\"http://www.w3.org/2005/Atom\"%1>"
           "<title>Blog</title><link rel=\"alternate\" href=\"http://blog.example/\"/>"
           "<link rel=\"self\" href=\"http://blog.example/feed.atom\"/><updated>2025-06-03T00:00:00Z</updated>"
           "%2</feed>"_qs.arg(feedAttributes, entries);
}

// Takes one digit only, since it completes the day in "2025-06-0%1". Each entry also carries a
// later updated date of 2025-06-09, so a row showing that day has taken the wrong element.
QString entry(int n) {
    return u"<entry><title>Post %1</title><link href=\"http://blog.example/%1\"/>"
           "<published>2025-06-0%1T10:00:00Z</published><updated>2025-06-09T00:00:00Z</updated></entry>"_qs.arg(n);
}

// An entry with only `body` inside, for the part under test.
QString entryWith(const QString& body) {
    return u"<entry>%1</entry>"_qs.arg(body);
}

// The items stand beside the channel, not inside it, as RSS 1.0 has them. Only the rdf and dc
// prefixes are declared here; an item using another prefix must declare it itself.
QString rdfFeed(const QString& items) {
    return u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" xmlns=\"http://purl.org/rss/1.0/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><channel><title>Blog</title>"
           "<link>http://blog.example/</link></channel>%1</rdf:RDF>"_qs.arg(items);
}

// Rows written one per line as "serial|title|date|link", so a table can state them compactly.
QStringList describe(const QList<ShownRow>& rows) {
    QStringList lines;
    // Empty fields still leave their bars, so a title on its own reads "1|Post 1||". Bars inside a
    // field are not escaped.
    for (const ShownRow& row : rows)
        lines << QStringList{row.serial, row.title, row.date, row.link}.join(QLatin1Char('|'));
    return lines;
}

// The line describe() gives for entry(n), with n as both serial and post number. It therefore fits
// only where entry n ends up as the n-th row shown.
QString row(int n) {
    return u"%1|Post %1|2025-06-0%1T10:00:00Z|http://blog.example/%1"_qs.arg(n);
}

// Any count other than one comes back as text such as "<0 rows>", so a comparison with a link
// fails with the count in its message, and first() is not called on an empty list.
QString onlyLink(const QList<ShownRow>& rows) {
    return rows.size() == 1 ? rows.first().link : u"<%1 rows>"_qs.arg(rows.size());
}

} // namespace

class AtomRowsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The column types must be those named in QFETCH by the test slot. Expected lines are compared
    // as a whole list, so order and number of rows count as well as their text.
    void eachEntryMakesOneRow_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("two entries in feed order") << atomFeed(entry(1) + entry(2)) << QStringList{row(1), row(2)};
        // The namespace address decides, not the prefix: "a:" bound to the Atom address has to
        // read like the default namespace.
        QTest::newRow("prefixed names")
            << u"<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:title>Blog</a:title><a:entry>"
               "<a:title>Post 1</a:title><a:link href=\"http://blog.example/1\"/>"
               "<a:published>2025-06-01T10:00:00Z</a:published></a:entry></a:feed>"_qs
            << QStringList{row(1)};
        // Here the prefix is bound on the entry element itself, so an element's own declarations
        // must be in force before its name is judged.
        QTest::newRow("prefix declared on the entry")
            << atomFeed(u"<x:entry xmlns:x=\"http://www.w3.org/2005/Atom\"><x:title>Post 1</x:title>"
                        "<x:link href=\"http://blog.example/1\"/><x:published>2025-06-01T10:00:00Z</x:published>"
                        "</x:entry>"_qs)
            << QStringList{row(1)};
        // The foreign title and link stand before the real ones. A reader that matched on local
        // names and took the first would show "Wrong" and the other host.
        QTest::newRow("children in other namespaces are not the entry's")
            << atomFeed(entryWith(u"<dc:title xmlns:dc=\"http://purl.org/dc/elements/1.1/\">Wrong</dc:title>"
                                  "<title>Post 1</title><h:link xmlns:h=\"http://www.w3.org/1999/xhtml\" "
                                  "href=\"http://evil.example/\"/><link href=\"http://blog.example/1\"/>"
                                  "<published>2025-06-01T10:00:00Z</published>"_qs))
            << QStringList{row(1)};
        // With neither published nor a link, the date falls back to updated and the line ends in
        // an empty link field.
        QTest::newRow("updated when there is no published")
            << atomFeed(entryWith(u"<title>Post 1</title><updated>2025-06-09T00:00:00Z</updated>"_qs))
            << QStringList{u"1|Post 1|2025-06-09T00:00:00Z|"_qs};
        // The updated element comes first, so taking the first date found would give 2025-06-09 in
        // place of 2025-06-01.
        QTest::newRow("published wins wherever it stands")
            << atomFeed(
                   entryWith(u"<updated>2025-06-09T00:00:00Z</updated><title>Post 1</title>"
                             "<published>2025-06-01T10:00:00Z</published><link href=\"http://blog.example/1\"/>"_qs))
            << QStringList{row(1)};
        // An id alone makes no row. The entry after it still gets serial 1, so a passed-over entry
        // uses up no number.
        QTest::newRow("entry without a link, title or date makes no row")
            << atomFeed(entryWith(u"<id>urn:x</id>"_qs) + entry(1)) << QStringList{row(1)};
        // A well-formed feed with no entries gives no rows at all, unlike text that does not
        // parse, which gives a notice row.
        QTest::newRow("no entries: empty list") << atomFeed(QString()) << QStringList();
        // A title is enough for a row, even when the feed has no title of its own and no
        // unprefixed element.
        QTest::newRow("Atom titles only, never Feed Unavailable")
            << u"<a:feed xmlns:a=\"http://www.w3.org/2005/Atom\"><a:entry><a:title>Post 1</a:title>"
               "</a:entry></a:feed>"_qs
            << QStringList{u"1|Post 1||"_qs};
        // The wrapped entry inherits the default Atom namespace, so its name is right and only its
        // depth rules it out. Entries count as direct children of the feed alone.
        QTest::newRow("entries nested below another element are not the feed's")
            << atomFeed(u"<x:wrap xmlns:x=\"urn:x\">%1</x:wrap>%2"_qs.arg(entry(9), entry(1))) << QStringList{row(1)};
        QTest::newRow("feed in no namespace is not Atom")
            << u"<feed><title>Blog</title><entry><title>Post 1</title></entry></feed>"_qs << QStringList();
        QTest::newRow("Atom 0.3: issued, escaped title, alternate link")
            << u"<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\"><entry>"
               "<title type=\"text/html\" mode=\"escaped\">Post &lt;b&gt;1&lt;/b&gt;</title>"
               "<link rel=\"service.edit\" href=\"http://x/\"/><link rel=\"alternate\" type=\"text/html\" href=\"1\"/>"
               "<created>2025-06-03T10:00:00Z</created><modified>2025-06-02T10:00:00Z</modified>"
               "<issued>2025-06-01T10:00:00Z</issued></entry>"
               "<entry><title>Two</title><modified>2025-06-02T10:00:00Z</modified>"
               "<created>2025-06-03T10:00:00Z</created></entry>"
               "<entry><title>Three</title><created>2025-06-03T10:00:00Z</created></entry></feed>"_qs
            << QStringList{u"1|Post 1|2025-06-01T10:00:00Z|http://blog.example/1"_qs, u"2|Two|2025-06-02T10:00:00Z|"_qs,
                           u"3|Three|2025-06-03T10:00:00Z|"_qs};
        // "Q2Fmw6kgJiBtb3Jl" is "Café & more"; "PGI+UG9zdDwvYj4gJmFtcDsgbW9yZTxzY3JpcHQ+eDwvc2NyaXB0Pg==" is
        // "<b>Post</b> &amp; more<script>x</script>"; "/w==" is one byte that is not UTF-8.
        QTest::newRow("Atom 0.3: base64 titles decoded, then read by their type")
            << u"<feed version=\"0.3\" xmlns=\"http://purl.org/atom/ns#\">"
               "<entry><title mode=\"base64\">Q2Fmw6kg\n  JiBtb3Jl</title></entry>"
               "<entry><title type=\"text/html\" mode=\"base64\">"
               "PGI+UG9zdDwvYj4gJmFtcDsgbW9yZTxzY3JpcHQ+eDwvc2NyaXB0Pg==</title></entry>"
               "<entry><title type=\"text/plain\" "
               "mode=\"base64\">PGI+UG9zdDwvYj4gJmFtcDsgbW9yZTxzY3JpcHQ+eDwvc2NyaXB0Pg==</title>"
               "</entry><entry><title mode=\"base64\">/w==</title></entry></feed>"_qs
            << QStringList{u"1|Caf\u00e9 & more||"_qs, u"2|Post & more||"_qs,
                           u"3|<b>Post</b> &amp; more<script>x</script>||"_qs, u"4|\ufffd||"_qs};
        // The long form of the relation means the same as "alternate", so this link is taken
        // although a self link comes first. Its "/1" then resolves against the feed address.
        QTest::newRow("rel written as its full address")
            << atomFeed(u"<entry><title>Post 1</title><link rel=\"self\" href=\"http://s/\"/>"
                        "<link rel=\"http://www.iana.org/assignments/relation/alternate\" href=\"/1\"/></entry>"_qs)
            << QStringList{u"1|Post 1||http://blog.example/1"_qs};
        // The elements are never closed, so parsing fails and one notice row comes back. The
        // notice stands in the serial field, with title, date and link empty.
        QTest::newRow("not xml") << u"<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry>"_qs
                                 << QStringList{u"Feed Unavailable|||"_qs};
    }

    // The same feed address serves all rows of the table; the relative links "1" and "/1" in it
    // depend on that address.
    void eachEntryMakesOneRow() {
        QFETCH(QString, feed);
        QFETCH(QStringList, expected);
        QCOMPARE(describe(shownRows(feed, u"http://blog.example/feed.atom"_qs)), expected);
    }

    // Each value is a title element as it stands in the feed, so XML parsing removes one layer of
    // escaping before the title's type has a say.
    void titlesShowTheirText_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("shown");

        // XML parsing turns "&amp;lt;" into "&lt;", and for plain text that is the final form.
        // Decoding once more would show "<b>", which the feed did not write.
        QTest::newRow("text is not unescaped twice")
            << u"<title type=\"text\">a &amp;lt;b&amp;gt; &amp;amp; c</title>"_qs << u"a &lt;b&gt; &amp; c"_qs;
        QTest::newRow("no type is text") << u"<title>&lt;b&gt;bold&lt;/b&gt;</title>"_qs << u"<b>bold</b>"_qs;
        // Two layers come off here. "&amp;amp;" becomes "&amp;" through XML parsing and "&"
        // through reading the HTML, while the b tags vanish and their text stays.
        QTest::newRow("html: tags dropped, references decoded")
            << u"<title type=\"html\">Automotive &lt;b&gt;Slack&lt;/b&gt;&amp;nbsp;market &amp;amp; more</title>"_qs
            << u"Automotive Slack market & more"_qs;
        // CDATA is not unescaped by the XML parser, so "&#8217;" and the i tags reach the HTML
        // step just as they were written.
        QTest::newRow("html in cdata") << u"<title type=\"html\"><![CDATA[2009&#8217;s <i>year</i>]]></title>"_qs
                                       << u"2009’s year"_qs;
        // Dropping the tag without a trace would join the words into "onetwo"; a line break has to
        // leave a space, which an inline tag such as b does not.
        QTest::newRow("html line break keeps words apart")
            << u"<title type=\"html\">one&lt;br/&gt;two</title>"_qs << u"one two"_qs;
        // Character 27 is the escape that starts terminal sequences, and U+202E reverses the
        // direction of the text after it. Both go, while the "[2J" that followed the escape is
        // ordinary text and stays.
        QTest::newRow("html reference to a control character is dropped")
            << u"<title type=\"html\">a&amp;#27;[2Jb&amp;#x202E;c</title>"_qs << u"a[2Jbc"_qs;
        // For these two elements the content goes along with the tags, so neither "b {}" nor
        // "alert(1)" may appear in the title.
        QTest::newRow("html: script and style dropped")
            << u"<title type=\"html\">&lt;style&gt;b {}&lt;/style&gt;Post &lt;script&gt;alert(1)&lt;/script&gt;1</title>"_qs
            << u"Post 1"_qs;
        // The markup is real child elements here, not escaped text, so the title is gathered from
        // text at several depths. The line break between the two inline elements shows as one
        // space.
        QTest::newRow("xhtml: text content of the div")
            << u"<title type=\"xhtml\"><div xmlns=\"http://www.w3.org/1999/xhtml\">A <b>bold</b>\n"
               "<i>move</i> &amp; more</div></title>"_qs
            << u"A bold move & more"_qs;
    }

    // The size is checked first because QCOMPARE leaves the slot on failure, which keeps first()
    // from running on an empty list. No feed address is passed, as the entry holds nothing but a
    // title.
    void titlesShowTheirText() {
        QFETCH(QString, title);
        QFETCH(QString, shown);
        const QList<ShownRow> rows = shownRows(atomFeed(entryWith(title)));
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, shown);
    }

    void linksResolveAgainstXmlBaseAndTheFeedAddress_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("feedAddress");
        QTest::addColumn<QString>("link");

        const QString address = u"http://intertwingly.net/blog/index.atom"_qs;
        const auto linkEntry = [](const QString& links) { return atomFeed(entryWith(links)); };
        QTest::newRow("absolute path") << linkEntry(u"<link href=\"/blog/2013/01/30/Plex\"/>"_qs) << address
                                       << u"http://intertwingly.net/blog/2013/01/30/Plex"_qs;
        // The base directory is /blog/feed/. The ".." steps up to /blog/ and the "." adds nothing,
        // which gives /blog/2013/Plex; query and fragment are carried over unchanged.
        QTest::newRow("relative path and dot segments")
            << linkEntry(u"<link href=\"../2013/./Plex?x=1#c\"/>"_qs) << u"http://a.example/blog/feed/index.atom"_qs
            << u"http://a.example/blog/2013/Plex?x=1#c"_qs;
        // A reference starting with two slashes brings its own host and takes only the scheme,
        // here http, from the base.
        QTest::newRow("network-path reference")
            << linkEntry(u"<link href=\"//cdn.example/p\"/>"_qs) << address << u"http://cdn.example/p"_qs;
        // An absolute address is not rebuilt: the spaces around it are trimmed, but the bar in the
        // query is not percent-encoded. The "&amp;" is merely XML escaping for "&".
        QTest::newRow("absolute href kept as written")
            << linkEntry(u"<link href=\" https://b.example/a?q=x|y&amp;z=1 \"/>"_qs) << address
            << u"https://b.example/a?q=x|y&z=1"_qs;
        // With no base to resolve against, the text is kept as it is, not dropped or given a
        // guessed host.
        QTest::newRow("no feed address leaves a relative link as written")
            << linkEntry(u"<link href=\"/blog/x\"/>"_qs) << QString() << u"/blog/x"_qs;
        QTest::newRow("xml:base on the feed wins over the address")
            << atomFeed(entryWith(u"<link href=\"x\"/>"_qs), u" xml:base=\"https://base.example/dir/\""_qs) << address
            << u"https://base.example/dir/x"_qs;
        QTest::newRow("relative xml:base inherited along feed, entry and link")
            << atomFeed(u"<entry xml:base=\"posts/\"><link xml:base=\"2025/\" href=\"one\"/></entry>"_qs,
                        u" xml:base=\"/root/\""_qs)
            << u"http://blog.example/feed.atom"_qs << u"http://blog.example/root/posts/2025/one"_qs;
        // A base holds only within its own element. The content element has closed before the link
        // is read, so "p" must resolve against the feed address again.
        QTest::newRow("xml:base of a sibling does not leak")
            << linkEntry(u"<content xml:base=\"http://other.example/\">x</content><link href=\"p\"/>"_qs)
            << u"http://blog.example/feed.atom"_qs << u"http://blog.example/p"_qs;
        QTest::newRow("alternate after self and enclosure")
            << linkEntry(u"<link rel=\"self\" href=\"http://s/\"/><link rel=\"enclosure\" href=\"http://e/\"/>"
                         "<link rel=\"alternate\" type=\"text/html\" href=\"http://blog.example/1\"/>"_qs)
            << address << u"http://blog.example/1"_qs;
        // A link without rel counts as an alternate, so both links qualify and the first in
        // document order wins.
        QTest::newRow("first of two alternates")
            << linkEntry(u"<link href=\"http://blog.example/1\"/><link rel=\"alternate\" href=\"http://x/\"/>"_qs)
            << address << u"http://blog.example/1"_qs;
        // Both characters are written as references, because a raw line break in an attribute
        // would be turned into a space by the XML parser. Written this way they reach the link
        // code, which removes them.
        QTest::newRow("control characters and line breaks in href dropped")
            << linkEntry(u"<link href=\"http://blog.example/&#x7f;1&#10;\"/>"_qs) << address
            << u"http://blog.example/1"_qs;
        // An alternate with no href must not end the search, or the usable link after it would be
        // lost.
        QTest::newRow("link without href passed over") << linkEntry(u"<link rel=\"alternate\"/><link href=\"/2\"/>"_qs)
                                                       << u"http://blog.example/"_qs << u"http://blog.example/2"_qs;
        // The title is needed for the entry to make a row at all; without it onlyLink() would
        // return "<0 rows>" instead of an empty link.
        QTest::newRow("only replies: no link")
            << linkEntry(u"<title>t</title><link rel=\"replies\" href=\"3308.atom\"/>"_qs) << address << QString();
    }

    void linksResolveAgainstXmlBaseAndTheFeedAddress() {
        QFETCH(QString, feed);
        QFETCH(QString, feedAddress);
        QFETCH(QString, link);
        QCOMPARE(onlyLink(shownRows(feed, feedAddress)), link);
    }

    // Resolving builds new addresses from feed text; what it builds still has to pass the link policy.
    void resolvedLinksStillPassTheLinkPolicy_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("feedAddress");

        QTest::newRow("file base") << atomFeed(entryWith(u"<link href=\"passwd\"/>"_qs),
                                               u" xml:base=\"file:///etc/\""_qs)
                                   << u"http://blog.example/feed.atom"_qs;
        // The base sits on the link itself, the innermost place, and so takes precedence over the
        // http address of the feed.
        QTest::newRow("javascript base") << atomFeed(
                                                entryWith(u"<link xml:base=\"javascript:alert(1)//\" href=\"x\"/>"_qs))
                                         << u"http://blog.example/feed.atom"_qs;
        // Without a feed address the link stays "/etc/passwd". A bare path has no scheme, and
        // openableLink() must return nothing for it.
        QTest::newRow("relative without address")
            << atomFeed(entryWith(u"<link href=\"/etc/passwd\"/>"_qs)) << QString();
    }

    // Asks only that openableLink() gives no value, whatever text the row shows. That text is
    // printed when the check fails.
    void resolvedLinksStillPassTheLinkPolicy() {
        QFETCH(QString, feed);
        QFETCH(QString, feedAddress);
        const QString link = onlyLink(shownRows(feed, feedAddress));
        QVERIFY2(!openableLink(link).has_value(), qPrintable(link));
    }

    void rssItemsShowTheirDublinCoreDate_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<QString>("date");

        // Holds one placeholder for the date elements. Filling it with an empty string gives an
        // item without a date.
        const QString item = u"<item><title>Post 1</title><link>http://blog.example/1</link>%1</item>"_qs;
        // The item is filled first and the finished text is then placed in the channel. The
        // capture by reference is sound because the lambda is used only within this function,
        // while item is alive.
        const auto rss2 = [&item](const QString& dates) {
            return u"<rss version=\"2.0\" xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
                   "xmlns:dcterms=\"http://purl.org/dc/terms/\"><channel><title>Blog</title>%1</channel></rss>"_qs.arg(
                       item.arg(dates));
        };
        QTest::newRow("dc:date") << rdfFeed(item.arg(u"<dc:date>2025-06-01T10:00:00Z</dc:date>"_qs))
                                 << u"2025-06-01T10:00:00Z"_qs;
        // Dates are shown as the feed wrote them, so the differing formats also tell which element
        // was used.
        QTest::newRow("pubDate wins") << rdfFeed(item.arg(u"<dc:date>2025-06-01T10:00:00Z</dc:date>"
                                                          "<pubDate>Mon, 02 Jun 2025 10:00:00 GMT</pubDate>"_qs))
                                      << u"Mon, 02 Jun 2025 10:00:00 GMT"_qs;
        // A missing date does not cost the item its row; the date is simply empty.
        QTest::newRow("neither") << rdfFeed(item.arg(QString())) << QString();
        // The rss prefix carries the RSS 1.0 namespace and there is no default one, so items must
        // be found by namespace here too.
        QTest::newRow("items written with a prefix")
            << u"<rdf:RDF xmlns:rdf=\"http://www.w3.org/1999/02/22-rdf-syntax-ns#\" "
               u"xmlns:rss=\"http://purl.org/rss/1.0/\" "
               "xmlns:dc=\"http://purl.org/dc/elements/1.1/\"><rss:channel><rss:title>Blog</rss:title></rss:channel>"
               "<rss:item><rss:title>Post 1</rss:title><rss:link>http://blog.example/1</rss:link>"
               "<dc:date>2025-06-01T10:00:00Z</dc:date></rss:item></rdf:RDF>"_qs
            << u"2025-06-01T10:00:00Z"_qs;
        QTest::newRow("RSS 2.0: dc:date where pubDate is missing")
            << rss2(u"<dc:date>2025-06-01T10:00:00Z</dc:date>"_qs) << u"2025-06-01T10:00:00Z"_qs;
        QTest::newRow("RSS 2.0: pubDate wins wherever it stands")
            << rss2(u"<dc:date>2025-06-01T10:00:00Z</dc:date><pubDate>Mon, 02 Jun 2025 10:00:00 GMT</pubDate>"_qs)
            << u"Mon, 02 Jun 2025 10:00:00 GMT"_qs;
        // A pubDate of nothing but white space must not block the fallback, even though the
        // element is present and comes first.
        QTest::newRow("RSS 2.0: an empty pubDate is a missing one")
            << rss2(u"<pubDate> </pubDate><dc:date>2025-06-01T10:00:00Z</dc:date>"_qs) << u"2025-06-01T10:00:00Z"_qs;
        // The dcterms date stands first and is a different day, so neither position nor the mere
        // presence of a date explains the result, only the rank of dc:date.
        QTest::newRow("RSS 2.0: dc:date before the dcterms dates")
            << rss2(u"<dcterms:issued>2025-06-02</dcterms:issued><dc:date>2025-06-01</dc:date>"_qs) << u"2025-06-01"_qs;
        // Written in the reverse of their rank, so a reader that kept the first date found would
        // show 2025-06-03.
        QTest::newRow("RSS 2.0: dcterms issued, then modified, then created")
            << rss2(u"<dcterms:created>2025-06-03</dcterms:created><dcterms:modified>2025-06-02</dcterms:modified>"
                    "<dcterms:issued>2025-06-01</dcterms:issued>"_qs)
            << u"2025-06-01"_qs;
        QTest::newRow("RSS 2.0: dcterms modified before created")
            << rss2(u"<dcterms:created>2025-06-03</dcterms:created><dcterms:modified>2025-06-02</dcterms:modified>"_qs)
            << u"2025-06-02"_qs;
        // The valid element is not among the dates looked for, so it is ignored although it is the
        // later one.
        QTest::newRow("RSS 2.0: dcterms created alone")
            << rss2(u"<dcterms:created>2025-06-03</dcterms:created><dcterms:valid>2025-06-09</dcterms:valid>"_qs)
            << u"2025-06-03"_qs;
        // The prefix is declared on the element because rdfFeed() does not declare it; otherwise
        // the document would not be namespace-correct.
        QTest::newRow("RSS 1.0: dcterms where dc:date is missing")
            << rdfFeed(item.arg(u"<dcterms:modified xmlns:dcterms=\"http://purl.org/dc/terms/\">2025-06-02"
                                "</dcterms:modified>"_qs))
            << u"2025-06-02"_qs;
    }

    // The title check makes sure the single row comes from the item and not from the channel,
    // whose title is "Blog".
    void rssItemsShowTheirDublinCoreDate() {
        QFETCH(QString, feed);
        QFETCH(QString, date);
        const QList<ShownRow> rows = shownRows(feed);
        QCOMPARE(rows.size(), 1);
        QCOMPARE(rows.first().title, u"Post 1"_qs);
        QCOMPARE(rows.first().date, date);
    }

    // What is compared is the number of rows; the sizes matter because work growing with the
    // square of the input would make these cases run very long.
    void hostileEntriesStayBounded_data() {
        QTest::addColumn<QString>("feed");
        QTest::addColumn<int>("rows");

        // XML parsing leaves "<a" 200,000 times with no ">" anywhere. Searching for the end of the
        // tag anew from each "<" would read the rest of the title every time. The entry must still
        // give its row.
        QTest::newRow("html title of unclosed tags")
            << atomFeed(entryWith(u"<title type=\"html\">%1</title>"_qs.arg(u"&lt;a"_qs.repeated(200000)))) << 1;
        // The tags are well formed but never closed, and "x" is the only text, so nesting 100,000
        // deep must not exhaust the stack or lose the row.
        QTest::newRow("html title of 100,000 tags")
            << atomFeed(entryWith(u"<title type=\"html\">%1x</title>"_qs.arg(u"&lt;b&gt;"_qs.repeated(100000)))) << 1;
        QString declarations;
        // Every entry inherits these declarations. Copying or walking all of them for each entry
        // would mean 30,000 times 30,000, or 900 million, steps.
        for (int i = 0; i < 30000; ++i)
            declarations += u" xmlns:p%1=\"urn:%1\""_qs.arg(i);
        QTest::newRow("30,000 declarations on the root, 30,000 entries")
            << atomFeed(u"<entry><link href=\"/x\"/></entry>"_qs.repeated(30000), declarations) << 30000;
    }

    void hostileEntriesStayBounded() {
        QFETCH(QString, feed);
        QFETCH(int, rows);
        QCOMPARE(shownRows(feed, u"http://blog.example/"_qs).size(), rows);
    }
};

// Creates no application object, so what these tests call must work without one and without an
// event loop. The .moc include that follows is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_APPLESS_MAIN(AtomRowsTest)
#include "tst_atom_rows.moc"
