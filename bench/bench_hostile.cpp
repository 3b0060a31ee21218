// Hostile answers of the shared server: how long the listing's fetch and rows take when the body is
// huge, endless or a gzip bomb (each stops at the body cap), and for 200,000 items.
#include "bench/bench_support.h"
#include "web/feed_fetch.h"
#include "feed/feed_listing.h"
#include "tests/support/hostile_server.h"
#include "tests/support/shared_folder.h"
#include "web/xml_web.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cstdio>

namespace {

// The fastest of a few runs of the listing's road: fetch through the web client, then the rows.
double fastestListingMs(const QString& address, qsizetype& rows) {
    double fastest = 1e12;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer clock;
        clock.start();
        clsXMLWeb web;
        const FeedListing listing = listFeedAnswer(fetchFeedAnswer(web, address), address);
        // Without a feed the window shows its one row "Feed Unavailable".
        rows = listing ? qsizetype(listing.rows.size()) : 1;
        fastest = std::min(fastest, clock.nsecsElapsed() / 1e6);
    }
    return fastest;
}

void measureListings(HostileServer& server) {
    const struct {
        const char* name;
        const char* path;
    } cases[] = {
        {"hostile_huge_announced_listing", "/huge?mode=cl"},
        {"hostile_huge_chunked_listing", "/huge?mode=chunked"},
        {"hostile_huge_close_delimited_listing", "/huge?mode=close"},
        {"hostile_endless_body_listing", "/infinite?secs=30"},
        {"hostile_gzip_bomb_listing", "/bomb.gz"},
        {"hostile_200000_items_listing", "/many-items.xml?n=200000"},
    };
    for (const auto& hostile : cases) {
        qsizetype rows = 0;
        const double ms = fastestListingMs(server.url(QString::fromLatin1(hostile.path)), rows);
        printFigure(hostile.name, ms, "ms");
        printCount((QByteArray(hostile.name) + "_rows").constData(), rows, "rows");
    }
}

} // namespace

// Without the shared folder there is no hostile server: the benchmark says so and measures nothing.
int main(int argc, char* argv[]) {
    const QString missing = missingFromSharedFolder(QString::fromLatin1(hostileServerScript));
    if (!missing.isEmpty()) {
        std::fprintf(stderr, "bench_hostile skipped: %s\n", qPrintable(missing));
        return 0;
    }
    return runWithServer<HostileServer>(argc, argv, measureListings);
}
