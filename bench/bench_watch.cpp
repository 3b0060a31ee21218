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
#include <QThread>
#include <QTimer>

#include <atomic>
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

// A TCP relay on 127.0.0.1 that counts the bytes the server sends towards the client. Towards the
// client it behaves as a link with a 20 ms round trip in TCP slow start: 10 segments of 1460 bytes
// in the first round trip, twice as many in each next one. Loopback would otherwise hand the client
// all of an answer at once, before a hang-up after the headers could be seen. It runs on a thread
// of its own, whose timers go on while a request waits.
class CountingRelay : public QObject {
public:
    explicit CountingRelay(quint16 upstreamPort)
        : upstreamPort_(upstreamPort) {
        moveToThread(&thread_);
        thread_.start();
        QMetaObject::invokeMethod(
            this,
            [this] {
                listener_ = new QTcpServer(this);
                listener_->listen(QHostAddress::LocalHost);
                connect(listener_, &QTcpServer::newConnection, this, &CountingRelay::relayNext);
                port_ = listener_->serverPort();
            },
            Qt::BlockingQueuedConnection);
    }
    ~CountingRelay() override {
        QMetaObject::invokeMethod(
            this, [this] { delete listener_; }, Qt::BlockingQueuedConnection);
        thread_.quit();
        thread_.wait();
    }
    quint16 port() const { return port_; }
    qint64 bytesToClient() const { return bytesToClient_; }
    void resetCount() { bytesToClient_ = 0; }

private:
    static constexpr qint64 initialWindow = 10 * 1460;

    void relayNext() {
        QTcpSocket* client = listener_->nextPendingConnection();
        auto* upstream = new QTcpSocket(client);
        auto* roundTrip = new QTimer(client);
        auto window = std::make_shared<qint64>(initialWindow);
        // Each request starts its answer in slow start again, as after an idle connection.
        connect(client, &QTcpSocket::readyRead, upstream, [client, upstream, window] {
            *window = initialWindow;
            upstream->write(client->readAll());
        });
        connect(roundTrip, &QTimer::timeout, client, [this, client, upstream, window] {
            if (client->state() != QAbstractSocket::ConnectedState)
                return;
            const QByteArray bytes = upstream->read(*window);
            *window *= 2;
            bytesToClient_ += bytes.size();
            client->write(bytes);
        });
        connect(upstream, &QTcpSocket::disconnected, client, [client, upstream] {
            if (upstream->bytesAvailable() == 0)
                client->disconnectFromHost();
        });
        connect(client, &QTcpSocket::disconnected, client, &QObject::deleteLater);
        upstream->connectToHost(QHostAddress::LocalHost, upstreamPort_);
        roundTrip->start(20);
    }

    QThread thread_;
    QTcpServer* listener_ = nullptr;
    quint16 upstreamPort_;
    quint16 port_ = 0;
    std::atomic<qint64> bytesToClient_ = 0;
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

// Bytes on the wire from the server for a full check and for the check that follows it, against a
// server that answers 304 when it can (honorConditional) or one that sends its whole feed, padded to
// 1 MiB, every time.
std::pair<qint64, qint64> checkBytes(LoopbackServer& server, bool honorConditional) {
    QByteArray feed = thousandItemFeed();
    if (!honorConditional)
        feed += "<!--" + QByteArray(std::max<qsizetype>(0, 1024 * 1024 - feed.size() - 7), '-') + "-->";
    server.setRoute(QStringLiteral("/feed.xml"),
                    {.body = feed,
                     .headers = {{"Last-Modified", "Sun, 06 Nov 1994 08:49:37 GMT"}, {"ETag", "\"bench-1\""}},
                     .honorConditional = honorConditional});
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
        const auto [full, unchanged] = checkBytes(server, true);
        printCount("full_check_bytes", full, "bytes");
        printCount("unchanged_check_bytes", unchanged, "bytes");
        printCount("ignored_validators_check_bytes", checkBytes(server, false).second, "bytes");
        printFigure("watch_stall_ms_max", stallDuringDrippedChecks(server), "ms");
    });
}
