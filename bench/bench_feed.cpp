// Feed listing figures: feed bytes to a filled item list against pugixml alone, the same for Atom
// entries and for a feed read leniently, sorting, the new items of a change, and peak memory
// against a plain pugixml program and on a flood of empty items.
#include "bench/bench_support.h"
#include "feed/feed_listing.h"
#include "reader/item_list_model.h"
#include "window/change_message.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <pugixml.hpp>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

const char* const words[] = {"release", "Notes",   "on",  "the",  "new", "Parser", "about", "feeds", "zebra", "Apple",
                             "émigré",  "Öffnung", "und", "week", "10",  "2",      "lists", "QUICK", "brown", "fox"};
const char* const zones[] = {"GMT", "+0000", "-0800", "EST", "+0530", "PDT"};
const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// An RSS 2.0 feed of `count` items with varied titles and dates, each item also carrying a description.
QByteArray generateFeed(int count) {
    QRandomGenerator random(count);
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel>"
                      "<title>Bench blog</title><link>http://blog.example/</link><description>Bench</description>"
                      "<pubDate>Mon, 02 Jun 2025 10:00:00 GMT</pubDate>\n";
    for (int i = 0; i < count; ++i) {
        QByteArray title;
        for (int w = 0; w < 6; ++w)
            title += QByteArray(words[random.bounded(20)]) + ' ';
        feed += "<item><title>" + title.trimmed() + " &amp; more</title><link>http://blog.example/posts/" +
                QByteArray::number(i) + "</link><pubDate>Mon, " + QByteArray::number(1 + random.bounded(28)) + ' ' +
                months[random.bounded(12)] + ' ' + QByteArray::number(1995 + random.bounded(30)) + " 1" +
                QByteArray::number(random.bounded(10)) + ":0" + QByteArray::number(random.bounded(10)) + ":00 " +
                zones[random.bounded(6)] + "</pubDate><description>A short summary of post " + QByteArray::number(i) +
                ", with &lt;b&gt;escaped&lt;/b&gt; markup.</description><guid>http://blog.example/posts/" +
                QByteArray::number(i) + "</guid></item>\n";
    }
    return feed + "</channel></rss>\n";
}

// An Atom feed of `count` entries, each with an html title, a relative link under an xml:base and two dates.
QByteArray generateAtomFeed(int count) {
    QByteArray feed = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<feed xmlns=\"http://www.w3.org/2005/Atom\" "
                      "xml:base=\"/blog/\"><title>Bench blog</title><link href=\"http://blog.example/\"/>\n";
    for (int i = 0; i < count; ++i) {
        const QByteArray n = QByteArray::number(i);
        feed +=
            "  <entry>\n    <title type=\"html\">Post " + n +
            " about &lt;b&gt;feeds&lt;/b&gt; &amp;amp; more</title>\n"
            "    <link rel=\"alternate\" href=\"posts/" +
            n + "\"/>\n    <id>urn:post:" + n +
            "</id>\n    <published>2025-06-01T10:00:00Z</published>\n    <updated>2025-06-02T10:00:00+02:00</updated>\n"
            "    <summary>A short summary of post " +
            n + ".</summary>\n  </entry>\n";
    }
    return feed + "</feed>\n";
}

// A memory figure of this process from /proc/self/status ("VmRSS", "VmHWM"), in KiB.
long statusKiB(const char* field) {
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(field))
            return line.mid(qsizetype(std::strlen(field)) + 1).trimmed().split(' ').first().toLong();
    }
    return -1;
}

// The listing of `bytes` served with a 200 status and `contentType`.
FeedListing listing(QByteArray bytes, const QByteArray& contentType, const QString& address = {}) {
    FeedAnswer answer;
    answer.body = std::move(bytes);
    answer.contentType = contentType;
    answer.status = 200;
    return listFeedAnswer(std::move(answer), address);
}

// The program's way: decode the bytes, build the rows, fill the list model (keys included).
int listWithTheProgram(const QByteArray& bytes) {
    ItemListModel model;
    model.appendRows(listing(bytes, "application/rss+xml; charset=utf-8").rows);
    return model.rowCount();
}

// pugixml alone: parse the same bytes and read each item's three children.
int listWithPugixml(const QByteArray& bytes) {
    pugi::xml_document document;
    document.load_buffer(bytes.constData(), size_t(bytes.size()));
    size_t characters = 0;
    int items = 0;
    for (pugi::xml_node item : document.child("rss").child("channel").children("item")) {
        characters += std::strlen(item.child("title").child_value()) + std::strlen(item.child("link").child_value()) +
                      std::strlen(item.child("pubDate").child_value());
        ++items;
    }
    return characters > 0 ? items : -1;
}

double seconds(const std::function<int()>& work) {
    QElapsedTimer timer;
    timer.start();
    const int result = work();
    const double elapsed = double(timer.nsecsElapsed()) / 1e9;
    if (result < 0)
        std::fputs("unexpected result\n", stderr);
    return elapsed;
}

// Best of several rounds, the program and pugixml taking turns in each round.
void measureListing(int count) {
    const QByteArray bytes = generateFeed(count);
    const int rounds = count >= 100000 ? 5 : (count >= 10000 ? 10 : 50);
    double program = 1e9, baseline = 1e9;
    for (int round = 0; round < rounds; ++round) {
        program = std::min(program, seconds([&] { return listWithTheProgram(bytes); }));
        baseline = std::min(baseline, seconds([&] { return listWithPugixml(bytes); }));
    }
    const QByteArray ratioName = "rows_vs_pugixml_" + QByteArray::number(count);
    const QByteArray perItemName = "us_per_item_" + QByteArray::number(count);
    printFigure(ratioName.constData(), program / baseline, "ratio");
    printFigure(perItemName.constData(), program * 1e6 / count, "us");
}

// An Atom feed to a filled item list, relative links resolved against the feed's address.
void measureAtomListing(int count) {
    const QByteArray bytes = generateAtomFeed(count);
    const QString address = QStringLiteral("http://blog.example/feeds/atom.xml");
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        best = std::min(best, seconds([&] {
                            ItemListModel model;
                            model.appendRows(listing(bytes, "application/atom+xml", address).rows);
                            return model.rowCount();
                        }));
    }
    const QByteArray name = "atom_us_per_entry_" + QByteArray::number(count);
    printFigure(name.constData(), best * 1e6 / count, "us");
}

// A feed of `count` items whose middle item holds an unclosed tag: read leniently, to a filled list.
void measureLenientListing(int count) {
    QByteArray bytes = generateFeed(count);
    const qsizetype middle = bytes.indexOf("<description>", bytes.size() / 2);
    bytes.insert(middle + qsizetype(std::strlen("<description>")), "<b>never closed ");
    double best = 1e9;
    for (int round = 0; round < 5; ++round) {
        best = std::min(best, seconds([&] {
                            ItemListModel model;
                            const FeedListing listed = listing(bytes, "application/rss+xml");
                            model.appendRows(listed.rows);
                            return listed.readLeniently ? model.rowCount() : -1;
                        }));
    }
    const QByteArray name = "recover_us_per_item_" + QByteArray::number(count);
    printFigure(name.constData(), best * 1e6 / count, "us");
}

// Peak resident memory in KiB of a program run under the peak_memory helper, its output dropped.
long peakKiB(const QString& program, const QStringList& arguments, const QString& report) {
    QProcess run;
    run.setStandardOutputFile(QProcess::nullDevice());
    run.start(QStringLiteral(TOVRIN_PEAK_MEMORY_TOOL), QStringList{report, program} + arguments);
    if (!run.waitForFinished(120000) || run.exitCode() != 0)
        return -1;
    QFile figure(report);
    return figure.open(QIODevice::ReadOnly) ? figure.readAll().trimmed().toLong() : -1;
}

// tovrin-rows on a 100,000-item feed against a plain pugixml program printing the same rows.
void measurePeakAgainstPugixml() {
    QTemporaryDir folder;
    const QString feedPath = folder.filePath(QStringLiteral("feed.xml"));
    QFile feed(feedPath);
    if (!feed.open(QIODevice::WriteOnly) || feed.write(generateFeed(100000)) < 0)
        return;
    feed.close();
    const QString report = folder.filePath(QStringLiteral("peak"));
    const long program = peakKiB(QStringLiteral(TOVRIN_ROWS_TOOL), {feedPath}, report);
    const long baseline = peakKiB(QStringLiteral(TOVRIN_PLAIN_PUGIXML_ROWS), {feedPath}, report);
    if (program > 0 && baseline > 0)
        printFigure("rows_peak_vs_pugixml_100000", double(program) / double(baseline), "ratio");
}

// Peak memory of listing 16 MiB of empty items (the body cap) over the body's size. Measured first,
// while the process is small: the peak of the whole process counts.
void measureFloodPeak() {
    const long before = statusKiB("VmRSS:");
    constexpr qsizetype bodyBytes = 16 * 1024 * 1024;
    const QByteArray head = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>flood</title>";
    const QByteArray tail = "</channel></rss>";
    // Built in place: a temporary of its size would count in the peak.
    QByteArray body;
    body.reserve(bodyBytes);
    body += head;
    while (body.size() + 7 + tail.size() <= bodyBytes)
        body += "<item/>";
    body += tail;
    {
        ItemListModel model;
        model.appendRows(listing(std::move(body), "application/rss+xml").rows);
    }
    const long peak = statusKiB("VmHWM:");
    if (before > 0 && peak > 0)
        printFigure("flood_peak_vs_body", double(peak - before) * 1024 / double(bodyBytes), "ratio");
}

// A first header click on each column of 100,000 rows in feed order: the sort, and any key computed
// only when the rows are first ordered by that column.
void measureSorting() {
    const FeedRows rows = listing(generateFeed(100000), "application/rss+xml").rows;
    const char* const names[] = {"serial", "message", "date"};
    for (int column = 0; column < 3; ++column) {
        double best = 1e9;
        for (int round = 0; round < 3; ++round) {
            ItemListModel model;
            model.appendRows(rows);
            best = std::min(best, seconds([&] {
                                model.setSortState(sortAfterHeaderClick(model.sortState(), column + 1));
                                return model.rowCount();
                            }));
        }
        const QByteArray name = QByteArray("sort_ms_100000_") + names[column];
        printFigure(name.constData(), best * 1000, "ms");
    }
}

// What a change of the feed costs beyond its listing: the rows on show read back from the list, the
// new rows found among a listing of as many, and the message for the one new item.
void measureNewItems() {
    const int count = 100000;
    const FeedRows shownRows = listing(generateFeed(count), "application/rss+xml").rows;
    ItemListModel model;
    model.appendRows(shownRows);
    FeedRows listed;
    listed.appendItem("A new post", "Tue, 03 Jun 2025 10:00:00 GMT", "http://blog.example/posts/new");
    for (const FeedRow& row : shownRows)
        listed.append(row);
    double best = 1e9;
    for (int round = 0; round < 3; ++round) {
        best =
            std::min(best, seconds([&] {
                         QVector<ShownRow> shown;
                         shown.reserve(model.rowCount());
                         for (int row = 0; row < model.rowCount(); ++row)
                             shown.append(model.rowAt(row));
                         return int(changeMessage(QStringLiteral("Bench"), newRows(listed, shown), true).body.size());
                     }));
    }
    printFigure("new_items_ms_100000", best * 1000, "ms");
}

} // namespace

int main() {
    measureFloodPeak();
    for (const int count : {10, 1000, 10000, 100000})
        measureListing(count);
    for (const int count : {1000, 100000})
        measureAtomListing(count);
    measureLenientListing(10000);
    measureSorting();
    measureNewItems();
    measurePeakAgainstPugixml();
    return 0;
}
