// Figures for the web client: a GET of a large body from loopback against the curl tool fetching
// the same address, how long the window goes without a timer event while a GET waits, how soon
// input made during a wait arrives after it, and how soon a close ends a request that hangs.
#include "bench/bench_support.h"
#include "tests/support/loopback_server.h"
#include "tests/support/timer_gap_recorder.h"
#include "web/curl_http_request.h"
#include "web/xml_web.h"

#include "common/runtime_error.h"
#include "web/painting_wait.h"
#include "web/curl_perform.h"

#include <QApplication>
#include <QCloseEvent>
#include <QElapsedTimer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <thread>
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

// A window that notes when it gets its first mouse press and its first close.
class TimedWindow : public QWidget {
public:
    TimedWindow() {
        resize(200, 100);
        clock.start();
    }
    QElapsedTimer clock;
    qint64 pressedAtMs = -1;
    qint64 closedAtMs = -1;

protected:
    void mousePressEvent(QMouseEvent*) override {
        if (pressedAtMs < 0)
            pressedAtMs = clock.elapsed();
    }
    void closeEvent(QCloseEvent* event) override {
        if (closedAtMs < 0)
            closedAtMs = clock.elapsed();
        event->accept();
    }
};

void runEventLoopUntil(const std::function<bool()>& done) {
    QElapsedTimer limit;
    limit.start();
    while (!done() && limit.elapsed() < 5000)
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 5);
}

// Milliseconds from the end of a 1 s wait to the delivery of a click made during it.
double clickDeliveryAfterWaitMs() {
    TimedWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fputs("the window was not exposed\n", stderr);
    QWindow* handle = window.windowHandle();
    QMetaObject::invokeMethod(
        &window, [handle] { QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(20, 20)); }, Qt::QueuedConnection);
    waitWhilePainting([] { std::this_thread::sleep_for(std::chrono::seconds(1)); });
    const qint64 waitEndedAtMs = window.clock.elapsed();
    runEventLoopUntil([&] { return window.pressedAtMs >= 0; });
    return double(window.pressedAtMs - waitEndedAtMs);
}

// Milliseconds from the window system's close of the window, during a request the server leaves
// unanswered for 30 s, to the window's close.
double closeDuringHangMs(LoopbackServer& server) {
    server.setRoute(QStringLiteral("/hang"), {.body = "late", .delayMs = 30000});
    TimedWindow window;
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        std::fputs("the window was not exposed\n", stderr);
    std::atomic<qint64> closeSentAtMs = -1;
    std::jthread user([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        closeSentAtMs = window.clock.elapsed();
        QCoreApplication::postEvent(window.windowHandle(), new QCloseEvent);
    });
    CurlHttpRequest request;
    request.open(QStringLiteral("GET"), server.url(QStringLiteral("/hang")));
    try {
        request.send();
    } catch (const RuntimeError& error) {
        if (!isCancelledRequest(error))
            std::fprintf(stderr, "request failed: %s\n", qPrintable(error.description()));
    }
    runEventLoopUntil([&] { return window.closedAtMs >= 0; });
    return double(window.closedAtMs - closeSentAtMs);
}

int main(int argc, char* argv[]) {
    return runWithServer<LoopbackServer>(argc, argv, [](LoopbackServer& server) {
        printFigure("get_vs_curl_1MB", clientOverCurl(server, 1 << 20), "ratio");
        printFigure("get_vs_curl_10MB", clientOverCurl(server, 10 << 20), "ratio");
        printFigure("gui_stall_ms_max", guiStallDuringDrippedGet(server), "ms");
        printFigure("click_after_wait_delivery_ms", clickDeliveryAfterWaitMs(), "ms");
        printFigure("close_during_hang_ms", closeDuringHangMs(server), "ms");
    });
}
