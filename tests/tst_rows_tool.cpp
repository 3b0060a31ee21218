/*
 * Runs the rows tool as a separate process and compares what it writes with the expected JSON
 * lines. The input is either a file in a temporary folder or a route on a loopback server, which
 * must be started and given its route before the tool runs. Each test passes its arguments to
 * runTool and checks the exit code, standard output or standard error that comes back.
 */
#include "tests/support/loopback_server.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The first title holds quotes and a literal backslash followed by n, not a line break; the second
// item has a title alone, with its last letter as the UTF-8 bytes c3 a9.
const QByteArray feed = "<rss version=\"2.0\"><channel><title>Blog</title><link>http://blog.example/</link>"
                        "<item><title>Say \"hi\"\\n</title><link>http://blog.example/1</link>"
                        "<pubDate>Mon, 02 Jun 2025 10:00:00 GMT</pubDate></item>"
                        "<item><title>Caf\xc3\xa9</title></item></channel></rss>";

// Compared byte for byte, so key order and the final newline count too. Serials start at 1, and a
// missing date or link becomes an empty string.
const QByteArray feedLines =
    "{\"serial\":\"1\",\"title\":\"Say \\\"hi\\\"\\\\n\",\"date\":\"Mon, 02 Jun 2025 10:00:00 GMT\","
    "\"link\":\"http://blog.example/1\"}\n"
    "{\"serial\":\"2\",\"title\":\"Caf\xc3\xa9\",\"date\":\"\",\"link\":\"\"}\n";

struct ToolRun {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

ToolRun runTool(const QStringList& arguments) {
    QProcess tool;
    tool.start(QStringLiteral(TOVRIN_ROWS_TOOL), arguments);
    // False both when the program cannot start and when it still runs after 60 seconds; the caller
    // then gets exit code -1 and no output.
    if (!tool.waitForFinished(60000))
        return {};
    return {tool.exitCode(), tool.readAllStandardOutput(), tool.readAllStandardError()};
}

} // namespace

class RowsToolTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void printsOneJsonLinePerRowOfAFile() {
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("feed.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(feed);
        // Closing flushes the buffered bytes, so the other process reads the whole feed.
        file.close();
        const ToolRun run = runTool({file.fileName()});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, feedLines);
    }

    void fetchesAnAddressThroughTheWebClient_data() {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("lines");
        QTest::newRow("200") << 200 << feedLines;
        // The body is the same good feed, so only the status makes the difference. The failure is
        // reported as a row, and the exit code stays 0.
        QTest::newRow("404 is a failed fetch")
            << 404 << QByteArray("{\"serial\":\"Feed Unavailable\",\"title\":\"\",\"date\":\"\",\"link\":\"\"}\n");
    }

    void fetchesAnAddressThroughTheWebClient() {
        QFETCH(int, status);
        QFETCH(QByteArray, lines);
        LoopbackServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/feed.xml"), LoopbackRoute{status, feed});
        const ToolRun run = runTool({QStringLiteral("--url"), server.url(QStringLiteral("/feed.xml"))});
        QCOMPARE(run.exitCode, 0);
        QCOMPARE(run.out, lines);
    }

    // Relative links resolve against the address given with --base, or the one --url fetched from.
    void relativeLinksResolveAgainstTheFeedsAddress() {
        const QByteArray atom = "<feed xmlns=\"http://www.w3.org/2005/Atom\"><entry><title>Post 1</title>"
                                "<link href=\"posts/1\"/></entry></feed>";
        // Suits output of one row only: a second line would make the text invalid JSON and the
        // link empty.
        const auto linkOf = [](const ToolRun& run) {
            return QJsonDocument::fromJson(run.out).object().value(u"link").toString();
        };
        QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("atom.xml")));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(atom);
        file.close();
        // The relative link replaces the last segment of the base: atom.xml gives way to posts/1
        // under /feeds/.
        QCOMPARE(linkOf(runTool({QStringLiteral("--base"), QStringLiteral("https://blog.example/feeds/atom.xml"),
                                 file.fileName()})),
                 QStringLiteral("https://blog.example/feeds/posts/1"));

        LoopbackServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/feeds/atom.xml"), LoopbackRoute{200, atom});
        QCOMPARE(linkOf(runTool({QStringLiteral("--url"), server.url(QStringLiteral("/feeds/atom.xml"))})),
                 server.url(QStringLiteral("/feeds/posts/1")));
    }

    void unreadableFileExitsWithOneAndSaysWhy() {
        const ToolRun run = runTool({QStringLiteral("/nonexistent/feed.xml")});
        QCOMPARE(run.exitCode, 1);
        QVERIFY(run.out.isEmpty());
        QVERIFY(run.err.contains("/nonexistent/feed.xml"));
    }
};

QTEST_GUILESS_MAIN(RowsToolTest)
#include "tst_rows_tool.moc"
