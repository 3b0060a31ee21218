// Figures for the change watch: the bytes one check of an unchanged feed receives, and the longest
// time the GUI thread goes without its event loop while checks wait on a slowly dripping server.
#include "bench/bench_support.h"
#include "reader/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"
#include "tests/support/timer_gap_recorder.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTimer>

#include <cstdio>
#include <memory>

namespace {

// A feed of 1,000 items, about as large as a busy blog's.
QByteArray thousandItemFeed() {
    QByteArray feed =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<rss version=\"2.0\"><channel><title>Bench</title>\n";
    for (int i = 1; i <= 1000; ++i)
        feed += "<item><title>Item " + QByteArray::number(i) + " of the bench feed</title><link>http://blog.example/" +
                QByteArray::number(i) + "</link><pubDate>Sun, 06 Nov 1994 08:49:37 GMT</pubDate><description>" +
                QByteArray(800, 'd') + "</description></item>\n";
    return feed + "</channel></rss>\n";
}

// A TCP relay on 127.0.0.1 that counts the bytes the server sends towards the client. It runs on
// the GUI thread, which keeps serving sockets while a request waits.
class CountingRelay : public QObject {
public:
    explicit CountingRelay(quint16 upstreamPort)
        : upstreamPort_(upstreamPort) {
        listener_.listen(QHostAddress::LocalHost);
        connect(&listener_, &QTcpServer::newConnection, this, &CountingRelay::relayNext);
    }
    quint16 port() const { return listener_.serverPort(); }
    qint64 bytesToClient() const { return bytesToClient_; }
    void resetCount() { bytesToClient_ = 0; }

private:
    void relayNext() {
        QTcpSocket* client = listener_.nextPendingConnection();
        auto* upstream = new QTcpSocket(client);
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream] { upstream->write(client->readAll()); });
        connect(upstream, &QTcpSocket::readyRead, client, [this, client, upstream] {
            const QByteArray bytes = upstream->readAll();
            bytesToClient_ += bytes.size();
            client->write(bytes);
        });
        connect(upstream, &QTcpSocket::disconnected, client, &QTcpSocket::disconnectFromHost);
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, upstreamPort_);
    }

    QTcpServer listener_;
    quint16 upstreamPort_;
    qint64 bytesToClient_ = 0;
};

// A main window whose watch checks the given address; its own timer is stopped.
struct WatchingWindow {
    explicit WatchingWindow(const QString& feedAddress)
        : window(std::make_unique<Form1>(stand_ins.platform())) {
        window->Timer1->stop();
        window->Label7->setText(feedAddress);
    }
    RecordingPlatform stand_ins;
    std::unique_ptr<Form1> window;
};

// Bytes on the wire from the server for a full check and for the check that follows it.
std::pair<qint64, qint64> checkBytes(LoopbackServer& server) {
    server.setRoute(QStringLiteral("/feed.xml"),
                    {.body = thousandItemFeed(),
                     .headers = {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"ETag", "\"bench-1\""}},
                     .honorConditional = true});
    CountingRelay relay(server.port());
    WatchingWindow watching(QStringLiteral("127.0.0.1:%1/feed.xml").arg(relay.port()));
    watching.window->Timer1_Timer();
    const qint64 full = relay.bytesToClient();
    relay.resetCount();
    watching.window->Timer1_Timer();
    if (!watching.stand_ins.messages.shown.isEmpty())
        std::fprintf(stderr, "check failed: %s\n", qPrintable(watching.stand_ins.messages.shown.first().text));
    return {full, relay.bytesToClient()};
}

// The longest gap of a 5 ms widget timer while the watch ticks through checks that each take 2 s.
double stallDuringDrippedChecks(LoopbackServer& server) {
    server.setRoute(QStringLiteral("/drip.xml"), {.body = QByteArray(20000, 'x'),
                                                  .headers = {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}},
                                                  .dripMs = 2000});
    WatchingWindow watching(server.hostAndPath(QStringLiteral("/drip.xml")));
    TimerGapRecorder recorder;
    watching.window->show();
    recorder.show();
    QApplication::processEvents();
    recorder.resetGap();
    watching.window->Timer1->start(100);
    QElapsedTimer elapsed;
    elapsed.start();
    while (elapsed.elapsed() < 7000)
        QApplication::processEvents(QEventLoop::AllEvents, 50);
    watching.window->Timer1->stop();
    return recorder.longestGapMs();
}

} // namespace

int main(int argc, char* argv[]) {
    return runWithServer<LoopbackServer>(argc, argv, [](LoopbackServer& server) {
        const auto [full, unchanged] = checkBytes(server);
        printCount("full_check_bytes", full, "bytes");
        printCount("unchanged_check_bytes", unchanged, "bytes");
        printFigure("watch_stall_ms_max", stallDuringDrippedChecks(server), "ms");
    });
}
