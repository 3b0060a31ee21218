/*
 * Runs blocking work on the GUI thread through waitWhilePainting or a curl request, and checks
 * what gets through meanwhile. Repaints do; timer ticks, close requests, input and ordinary
 * shortcuts are held until the caller has returned. The tests of held events share one shape:
 * queue or post an event, wait, find that nothing arrived, then run one pass of events and find
 * that it did. A close or a quit is different: it also ends a hanging request early, which is
 * measured by the clock against a server that answers far too late.
 */
#include "common/runtime_error.h"
#include "tests/support/loopback_server.h"
#include "web/painting_wait.h"
#include "web/curl_http_request.h"
#include "web/curl_perform.h"

#include <QAction>
#include <QBasicTimer>
#include <QCloseEvent>
#include <QElapsedTimer>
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
    // update() only schedules a paint, so the counter grows when the paint event is really
    // delivered, not with the ticks themselves.
    void timerEvent(QTimerEvent*) override { update(); }
    void paintEvent(QPaintEvent*) override { ++paints; }
    void closeEvent(QCloseEvent* event) override {
        ++closeRequests;
        // Accepting lets Qt hide the window when the close comes through its QWindow; the hanging
        // request test checks for that with isVisible().
        event->accept();
    }

private:
    QBasicTimer repaintTimer_;
};

void pauseBriefly() {
    std::this_thread::sleep_for(200ms);
}

// A window that writes down the input it gets, in order.
class InputRecorder : public QWidget {
public:
    // Large enough that the click at (20, 20) lands inside.
    InputRecorder() { resize(200, 100); }
    QStringList input;

protected:
    void mousePressEvent(QMouseEvent*) override { input << QStringLiteral("press"); }
    void mouseReleaseEvent(QMouseEvent*) override { input << QStringLiteral("release"); }
    // The text of an unmodified Key_A is "a", which is what the expected list holds.
    void keyPressEvent(QKeyEvent* event) override { input << event->text(); }
};

// Runs action on the GUI thread while the wait that follows is in progress, as input arrives there.
template <typename Action> void duringTheWait(QObject* context, Action action) {
    // The queued call posts action to the thread of context and returns at once, so it runs when
    // that thread next handles events, inside the wait. It may therefore be called from the GUI
    // thread before waiting or from another thread during it.
    QMetaObject::invokeMethod(context, action, Qt::QueuedConnection);
}

// A request that a server answers only after 30 s; returns how long it took to end.
qint64 msUntilAHangingRequestEnds(LoopbackServer& server) {
    server.setRoute("/hang", {.body = "late", .delayMs = 30000});
    CurlHttpRequest request;
    request.open(QStringLiteral("GET"), server.url("/hang"));
    QElapsedTimer clock;
    clock.start();
    try {
        request.send();
    } catch (const RuntimeError& error) {
        // Only a cancelled request counts as an early end; another error leaves the function and
        // fails the test. A request that ran its full 30 s returns about 30000 and fails the
        // callers' limit of 10 s.
        if (!isCancelledRequest(error))
            throw;
    }
    return clock.elapsed();
}

} // namespace

class PaintingWaitTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void anErrorOfTheWorkReachesTheCaller() {
        QVERIFY_THROWS_EXCEPTION(RuntimeError, waitWhilePainting([] { throw RuntimeError::overflow(); }));
        // The exception must not leave the waiting state set behind it.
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
        // The 200 ms pause spans some forty intervals of 5 ms, yet they must come to a single tick
        // afterwards.
        waitWhilePainting(pauseBriefly);
        QCOMPARE(ticks, 0);
        // This delivers events already posted and does not poll the timers, so the tick counted
        // next is the one held back, not a fresh timeout.
        QCoreApplication::sendPostedEvents();
        QCOMPARE(ticks, 1);
        QVERIFY(!tickedWhileWaiting);
    }

    void aCloseRequestWaitsUntilAfterTheWait() {
        RepaintingWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Posted before the wait starts, so it is already pending when the wait begins to handle
        // events. The queue takes ownership of the event.
        QCoreApplication::postEvent(&window, new QCloseEvent);
        waitWhilePainting(pauseBriefly);
        QCOMPARE(window.closeRequests, 0);
        QCoreApplication::sendPostedEvents();
        QCOMPARE(window.closeRequests, 1);
    }

    void inputMadeDuringTheWaitArrivesInOrderOnTheFirstPassAfterIt() {
        InputRecorder window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        duringTheWait(&window, [handle] {
            // Sent to the QWindow and not to the widget, so the input takes the window system's
            // path instead of a direct call to the event handlers.
            QTest::mouseClick(handle, Qt::LeftButton, {}, QPoint(20, 20));
            QTest::keyClick(handle, Qt::Key_A);
            QTest::keyClick(handle, Qt::Key_B);
        });
        waitWhilePainting([] { std::this_thread::sleep_for(1s); });
        QCOMPARE(window.input, QStringList());
        QCoreApplication::processEvents();
        QCOMPARE(window.input, QStringList({"press", "release", "a", "b"}));
    }

    void aShortcutMadeDuringTheWaitTriggersAfterIt() {
        QWidget window;
        auto* action = new QAction(&window);
        action->setShortcut(Qt::CTRL | Qt::Key_M);
        window.addAction(action);
        int triggered = 0;
        connect(action, &QAction::triggered, [&] { ++triggered; });
        window.show();
        // A window shortcut fires only in an active window, so being exposed is not enough here.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWindow* handle = window.windowHandle();
        duringTheWait(&window, [handle] { QTest::keyClick(handle, Qt::Key_M, Qt::ControlModifier); });
        waitWhilePainting(pauseBriefly);
        QCOMPARE(triggered, 0);
        QCoreApplication::processEvents();
        QCOMPARE(triggered, 1);
    }

    // The close reaches the window as the window system's close does, and ends the request long
    // before the server would answer; the window then closes on the first pass of the event loop.
    void closingTheWindowDuringAHangingRequestEndsItAndCloses() {
        LoopbackServer server;
        QVERIFY(server.start());
        RepaintingWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QWindow* handle = window.windowHandle();
        // The thread is declared after the window and joins in its destructor, so the handle
        // outlives its use. The 300 ms give the request time to get under way.
        std::jthread user([handle] {
            std::this_thread::sleep_for(300ms);
            QCoreApplication::postEvent(handle, new QCloseEvent);
        });
        QVERIFY(msUntilAHangingRequestEnds(server) < 10'000);
        // The close has ended the request by now, but the widget itself must not have seen it yet.
        QCOMPARE(window.closeRequests, 0);
        QCoreApplication::processEvents();
        QCOMPARE(window.closeRequests, 1);
        QVERIFY(!window.isVisible());
    }

    void aQuitDuringAHangingRequestEndsIt_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("quit shortcut") << "shortcut";
        QTest::newRow("quit request from another thread") << "quit event";
        QTest::newRow("queued call") << "end waits";
    }
    void aQuitDuringAHangingRequestEndsIt() {
        QFETCH(QString, how);
        LoopbackServer server;
        QVERIFY(server.start());
        QWidget window;
        auto* quit = new QAction(&window);
        quit->setShortcut(Qt::CTRL | Qt::Key_Q);
        // This property marks the action as one whose shortcut ends waits. The Ctrl+M action above
        // lacks it, and its shortcut is held until the wait is over.
        quit->setProperty(endsWaitsProperty, true);
        window.addAction(quit);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        QWindow* handle = window.windowHandle();
        // The captured references stay valid because the thread is joined before the window and
        // the other locals are destroyed.
        std::jthread user([&] {
            std::this_thread::sleep_for(300ms);
            if (how == "shortcut")
                duringTheWait(&window, [handle] { QTest::keyClick(handle, Qt::Key_Q, Qt::ControlModifier); });
            else if (how == "quit event")
                QCoreApplication::postEvent(QCoreApplication::instance(), new QEvent(QEvent::Quit));
            else
                duringTheWait(&window, [] { endWaitsEarly(); });
        });
        QVERIFY(msUntilAHangingRequestEnds(server) < 10'000);
    }

    void theWindowKeepsRepaintingDuringADrippedResponse() {
        LoopbackServer server;
        QVERIFY(server.start());
        server.setRoute("/drip", {.body = QByteArray(4000, 'x'), .dripMs = 2000});
        RepaintingWidget window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Showing the window has already painted it; those paints must not count.
        window.paints = 0;
        CurlHttpRequest request;
        request.open(QStringLiteral("GET"), server.url("/drip"));
        request.send();
        // The whole body must arrive: painting in between may not cost the response a byte.
        QCOMPARE(request.responseText().size(), 4000);
        // About a hundred at the widget's pace; a frozen window would get none.
        QVERIFY2(window.paints >= 10, qPrintable(QString::number(window.paints)));
    }
};

QTEST_MAIN(PaintingWaitTest)
#include "tst_painting_wait.moc"
