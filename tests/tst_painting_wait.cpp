#include "common/runtime_error.h"
#include "tests/support/loopback_server.h"
#include "web/curl_http_request.h"
#include "window/painting_wait.h"

#include <QBasicTimer>
#include <QCloseEvent>
#include <QTimer>
#include <QWidget>
#include <QtTest>

#include <thread>

using namespace std::chrono_literals;

namespace {

// A widget that asks to be repainted from its own timer, as a blinking cursor does, and counts the
// paints it gets.
class RepaintingWidget : public QWidget {
public:
    RepaintingWidget() { repaintTimer_.start(20, this); }
    int paints = 0;
    int closeRequests = 0;

protected:
    void timerEvent(QTimerEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override { ++paints; }
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        event->accept();
    }

private:
    QBasicTimer repaintTimer_;
};

void pauseBriefly() {
    std::this_thread::sleep_for(200ms);
}

} // namespace

class PaintingWaitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anErrorOfTheWorkReachesTheCaller() {
        QVERIFY_THROWS_EXCEPTION(RuntimeError, waitWhilePainting([] { throw RuntimeError::overflow(); }));
        QVERIFY(!isWaitingWhilePainting());
    }

    void timerTicksWaitUntilTheCallerHasReturnedAndComeOnce() {
        int ticks = 0;
        bool tickedWhileWaiting = false;
        QTimer timer;
        timer.setInterval(5ms);
        connect(&timer, &QTimer::timeout, [&] {
            ++ticks;
            tickedWhileWaiting |= isWaitingWhilePainting();
        });
        timer.start();
        waitWhilePainting(pauseBriefly);
        QCOMPARE(ticks, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ticks, 1);
        QVERIFY(!tickedWhileWaiting);
    }

    void aCloseRequestWaitsUntilAfterTheWait() {
        RepaintingWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCoreApplication::postEvent(&window, new QCloseEvent);
        waitWhilePainting(pauseBriefly);
        QCOMPARE(window.closeRequests, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.closeRequests, 1);
    }

    void theWindowKeepsRepaintingDuringADrippedResponse() {
        LoopbackServer server;
        QVERIFY(server.start());
        server.setRoute("/drip", {.body = QByteArray(4000, 'x'), .dripMs = 2000});
        RepaintingWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        window.paints = 0;
        CurlHttpRequest request;
        request.open(QStringLiteral("GET"), server.url("/drip"));
        request.send();
        QCOMPARE(request.responseText().size(), 4000);
        // About a hundred at the widget's pace; a frozen window would get none.
        QVERIFY2(window.paints >= 10, qPrintable(QString::number(window.paints)));
    }
};

QTEST_MAIN(PaintingWaitTest)
#include "tst_painting_wait.moc"
