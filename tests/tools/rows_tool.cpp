// tovrin-rows: prints the rows the item list would show for a feed, one JSON object per line.
//   tovrin-rows [--base URL] FILE  rows of the feed in FILE, relative links resolved against URL
//   tovrin-rows --url ADDRESS      rows of the feed fetched from ADDRESS through the web client

#include "web/feed_fetch.h"
#include "feed/feed_listing.h"
#include "web/xml_web.h"

#include <QCoreApplication>
#include <QFile>

#include <cstdio>
#include <string>
#include <string_view>

namespace {

// Appends `text` (UTF-8) as a JSON string: quotes, backslashes and control characters escaped.
void appendJsonString(std::string_view text, std::string& out) {
    static const char hex[] = "0123456789abcdef";
    out += '"';
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            out += "\\u00";
            out += hex[byte >> 4];
            out += hex[byte & 0xF];
        } else {
            out += c;
        }
    }
    out += '"';
}

// Appends the row as one line of JSON, its fields in the order the list shows them, the link last.
void appendRowLine(const FeedRow& row, std::string& out) {
    out += "{\"serial\":\"" + std::to_string(row.serial) + "\",\"title\":";
    appendJsonString(row.title, out);
    out += ",\"date\":";
    appendJsonString(row.date, out);
    out += ",\"link\":";
    appendJsonString(row.link, out);
    out += "}\n";
}

// The listing of a feed file, read as the body of a 2xx answer without a content type.
FeedListing listFile(QFile& file, const QString& feedAddress) {
    FeedAnswer answer;
    answer.body = file.readAll();
    answer.status = 200;
    return listFeedAnswer(std::move(answer), feedAddress);
}

int usage() {
    std::fputs("usage: tovrin-rows [--base URL] FILE | tovrin-rows --url ADDRESS\n", stderr);
    return 2;
}

} // namespace

int main(int argc, char* argv[]) {
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // The address relative links resolve against: the one given, or the one the feed is fetched from.
    QString feedAddress;
    const bool baseGiven = arguments.size() == 3 && arguments.first() == u"--base";
    if (baseGiven) {
        feedAddress = arguments.at(1);
        arguments.remove(0, 2);
    }
    FeedListing listing;
    if (arguments.size() == 2 && arguments.first() == u"--url" && !baseGiven) {
        // Only the web client needs the application's event loop; reading a file goes without.
        QCoreApplication app(argc, argv);
        clsXMLWeb web;
        feedAddress = arguments.at(1);
        listing = listFeedAnswer(fetchFeedAnswer(web, feedAddress), feedAddress);
    } else if (arguments.size() == 1 && !arguments.first().startsWith(u"--")) {
        QFile file(arguments.first());
        if (!file.open(QIODevice::ReadOnly)) {
            std::fprintf(stderr, "tovrin-rows: cannot read %s: %s\n", qPrintable(file.fileName()),
                         qPrintable(file.errorString()));
            return 1;
        }
        listing = listFile(file, feedAddress);
    } else {
        return usage();
    }
    // Without a feed: the reason on standard error, and the one row the window shows.
    if (!listing) {
        std::fprintf(stderr, "tovrin-rows: %s\n", qPrintable(listing.failureText()));
        std::fputs("{\"serial\":\"Feed Unavailable\",\"title\":\"\",\"date\":\"\",\"link\":\"\"}\n", stdout);
        return 0;
    }
    std::string lines;
    for (const FeedRow& row : listing.rows) {
        appendRowLine(row, lines);
        if (lines.size() >= 64 * 1024) {
            std::fwrite(lines.data(), 1, lines.size(), stdout);
            lines.clear();
        }
    }
    std::fwrite(lines.data(), 1, lines.size(), stdout);
    return 0;
}
