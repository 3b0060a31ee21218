// tovrin-rows: prints the rows the item list would show for a feed, one JSON object per line.
//   tovrin-rows [--base URL] FILE  rows of the feed in FILE, relative links resolved against URL
//   tovrin-rows --url ADDRESS      rows of the feed fetched from ADDRESS through the web client

#include "reader/feed_fetch.h"
#include "reader/feed_rows.h"
#include "web/response_decoder.h"
#include "web/xml_web.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <QJsonArray>

#include <cstdio>

namespace {

// A JSON string: QJsonDocument's own escaping, taken from a one-element array ("[...]").
QByteArray jsonString(const QString& text) {
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// The row as one line of JSON, its fields in the order the list shows them, the link last.
QByteArray rowLine(const FeedRow& row) {
    return "{\"serial\":" + jsonString(row.serial) + ",\"title\":" + jsonString(row.title) +
           ",\"date\":" + jsonString(row.date) + ",\"link\":" + jsonString(row.link) + "}\n";
}

int usage() {
    std::fputs("usage: tovrin-rows [--base URL] FILE | tovrin-rows --url ADDRESS\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    QStringList arguments = QCoreApplication::arguments().mid(1);
    // The address relative links resolve against: the one given, or the one the feed is fetched from.
    QString feedAddress;
    const bool baseGiven = arguments.size() == 3 && arguments.first() == u"--base";
    if (baseGiven) {
        feedAddress = arguments.at(1);
        arguments.remove(0, 2);
    }
    QString feedText;
    if (arguments.size() == 2 && arguments.first() == u"--url" && !baseGiven) {
        clsXMLWeb web;
        feedAddress = arguments.at(1);
        feedText = fetchFeedText(web, feedAddress);
    } else if (arguments.size() == 1 && !arguments.first().startsWith(u"--")) {
        QFile file(arguments.first());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tovrin-rows: cannot read %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(file.errorString()));
            return 1;
        }
        feedText = decodeResponseBody(file.readAll(), QByteArray());
    } else {
        return usage();
    }
    QFile out;
    if (!out.open(stdout, QIODevice::WriteOnly))
        return 1;
    for (const FeedRow& row : feedRows(feedText, feedAddress))
        out.write(rowLine(row));
    return 0;
}
