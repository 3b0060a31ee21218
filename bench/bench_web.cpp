// Figures for the web client: a GET of a large body from loopback against the curl tool fetching
// the same address, and how long the window goes without a timer event while a GET waits.
#include "bench/bench_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/timer_gap_recorder.h"
#include "web/curl_http_request.h"
#include "web/xml_web.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

namespace {

qint64 elapsedNs(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return timer.nsecsElapsed();
}

qint64 median(std::vector<qint64> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// A fresh client each time, as the listing makes one, so both sides open a new connection.
void clientGet(const QString& url) {
    clsXMLWeb client;
    if (client.GetDataAsString(url).isEmpty())
        std::fprintf(stderr, "empty body from %s\n", qPrintable(url));
}

void curlToolGet(const QString& url) {
    QProcess curl;
    curl.start(QStringLiteral("curl"), {QStringLiteral("-s"), QStringLiteral("-o"), QStringLiteral("/dev/null"), url});
    if (!curl.waitForFinished(60000) || curl.exitCode() != 0)
        std::fprintf(stderr, "curl failed on %s\n", qPrintable(url));
}

// The client's time over curl's for the same body, the two measured in turn.
double clientOverCurl(LoopbackServer& server, qsizetype bytes) {
    const QString path = QStringLiteral("/body-%1").arg(bytes);
    server.setRoute(path, {.body = QByteArray(bytes, 'x'), .headers = {{"Content-Type", "text/plain"}}});
    const QString url = server.url(path);
    clientGet(url);
    curlToolGet(url);
    std::vector<qint64> client;
    std::vector<qint64> tool;
    for (int round = 0; round < 15; ++round) {
        client.push_back(elapsedNs([&] { clientGet(url); }));
        tool.push_back(elapsedNs([&] { curlToolGet(url); }));
    }
    return double(median(client)) / double(median(tool));
}

double guiStallDuringDrippedGet(LoopbackServer& server) {
    server.setRoute(QStringLiteral("/drip"), {.body = QByteArray(20000, 'x'), .dripMs = 2000});
    TimerGapRecorder window;
    window.show();
    QApplication::processEvents();
    window.resetGap();
    CurlHttpRequest request;
    request.open(QStringLiteral("GET"), server.url(QStringLiteral("/drip")));
    request.send();
    return window.longestGapMs();
}

} // namespace

int main(int argc, char* argv[]) {
    return runWithServer<LoopbackServer>(argc, argv, [](LoopbackServer& server) {
        printFigure("get_vs_curl_1MB", clientOverCurl(server, 1 << 20), "ratio");
        printFigure("get_vs_curl_10MB", clientOverCurl(server, 10 << 20), "ratio");
        printFigure("gui_stall_ms_max", guiStallDuringDrippedGet(server), "ms");
    });
}
