#include "reader/main_window.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_paths.h"
#include "web/painting_wait.h"
#include "window/tray_notification.h"

#include <QtTest>

#include <limits>

// addColumn and QFETCH pass these types through Qt's meta-type system, so they are declared to it
// here, at global scope.
Q_DECLARE_METATYPE(TrayActivation)
Q_DECLARE_METATYPE(tray::Action)
Q_DECLARE_METATYPE(tray::Window)

namespace {

// A record whose feed is on the loopback interface, where nothing answers: start-up stays offline.
const QString offlineBranding = test_paths::dataFile(QStringLiteral("loopback_branding.txt"));

} // namespace

class TrayTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // A position in twips is divided by the 15.0 the test passes, one in pixels is taken as it is,
    // and the result is rounded to a whole number: 7725 / 15 = 515.
    void notificationNumberIsRecoveredFromThePointerPosition_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<int>("scaleMode");
        QTest::addColumn<int>("expected");
        const int twips = 1;
        QTest::newRow("double click in twips") << 7725.0 << twips << 515;
        QTest::newRow("right button up in twips") << 7755.0 << twips << 517;
        QTest::newRow("pixels taken as they come") << 515.0 << tray::ScaleModePixels << 515;
        // 7717.5 / 15 = 514.5 and 7732.5 / 15 = 515.5. A tie goes to the even neighbour, 514 and
        // 516; rounding halves up would turn the first into 515, which restores the window.
        QTest::newRow("half rounds down to even") << 7717.5 << twips << 514;
        QTest::newRow("half rounds up to even") << 7732.5 << twips << 516;
        QTest::newRow("half in pixels") << 516.5 << tray::ScaleModePixels << 516;
        // A value that does not fit an int, or is not a number, has to give 0, which leads to no
        // action. A plain conversion of such a double to int is undefined in C++.
        QTest::newRow("beyond 32 bits") << 1e12 << tray::ScaleModePixels << 0;
        QTest::newRow("not a number") << std::numeric_limits<double>::quiet_NaN() << twips << 0;
    }
    void notificationNumberIsRecoveredFromThePointerPosition() {
        QFETCH(double, x);
        QFETCH(int, scaleMode);
        QFETCH(int, expected);
        QCOMPARE(tray::messageNumber(x, scaleMode, 15.0), expected);
    }

    void onlyDoubleClickAndRightButtonUpAct_data() {
        QTest::addColumn<int>("message");
        QTest::addColumn<tray::Action>("expected");
        QTest::newRow("515 restores") << 515 << tray::Action::Restore;
        QTest::newRow("517 brings to front") << 517 << tray::Action::BringToFront;
        // 0 is what messageNumber gives for an unusable position. The other numbers lie around 515
        // and 517, so a mapping that is off by one fails here.
        for (int message : {0, 512, 513, 514, 516, 518, 519, 520})
            QTest::addRow("%d does nothing", message) << message << tray::Action::Nothing;
    }
    void onlyDoubleClickAndRightButtonUpAct() {
        QFETCH(int, message);
        QFETCH(tray::Action, expected);
        QCOMPARE(tray::actionFor(message), expected);
    }

    // The window's state decides what a single click does: it hides an active window but restores
    // one that is in the tray or behind another. A double click restores in both states listed, so
    // it never undoes itself.
    void eachActivationGoesStraightToItsAction_data() {
        QTest::addColumn<TrayActivation>("activation");
        QTest::addColumn<tray::Window>("window");
        QTest::addColumn<tray::Action>("expected");
        using tray::Window;
        QTest::newRow("double click, in the tray")
            << TrayActivation::DoubleClick << Window::InTray << tray::Action::Restore;
        QTest::newRow("double click, active") << TrayActivation::DoubleClick << Window::Active << tray::Action::Restore;
        QTest::newRow("single click, in the tray")
            << TrayActivation::Trigger << Window::InTray << tray::Action::Restore;
        QTest::newRow("single click, behind another window")
            << TrayActivation::Trigger << Window::Shown << tray::Action::Restore;
        QTest::newRow("single click, active") << TrayActivation::Trigger << Window::Active << tray::Action::HideToTray;
        QTest::newRow("right click") << TrayActivation::Context << Window::InTray << tray::Action::BringToFront;
        QTest::newRow("middle click") << TrayActivation::MiddleClick << Window::Active << tray::Action::Nothing;
        QTest::newRow("unknown") << TrayActivation::Unknown << Window::InTray << tray::Action::Nothing;
    }
    void eachActivationGoesStraightToItsAction() {
        QFETCH(TrayActivation, activation);
        QFETCH(tray::Window, window);
        QFETCH(tray::Action, expected);
        QCOMPARE(tray::actionFor(activation, window), expected);
    }

    void aNotificationNumberInTheMouseMoveRestoresOnlyFor515_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<bool>("restored");
        QTest::newRow("515") << 515.0 << true;
        // 517 maps to BringToFront, which does not bring back a window that is hidden in the tray.
        QTest::newRow("517") << 517.0 << false;
        QTest::newRow("514") << 514.0 << false;
    }
    void aNotificationNumberInTheMouseMoveRestoresOnlyFor515() {
        QFETCH(double, x);
        QFETCH(bool, restored);
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        hideInTray(window);
        window.Form_MouseMove(0, 0, x, 0);
        // Lets an action that was queued, not run at once, take effect before visibility is read.
        // Without it a row expecting false could pass too early.
        QCoreApplication::processEvents();
        QCOMPARE(window.isVisible(), restored);
    }

    void startUpAddsOneIconWithTheWindowIconAndTip() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        // Loading alone adds the icon; the window is not shown in this test.
        window.Form_Load();
        QCOMPARE(stand_ins.tray.addCalls, 1);
        QVERIFY(stand_ins.tray.shown);
        QCOMPARE(stand_ins.tray.lastData.szTip, QStringLiteral("Tovrin"));
        QCOMPARE(stand_ins.tray.lastData.uCallbackMessage, 512);
        // QIcon has no equality operator. Copies of one icon share a cacheKey, so equal keys mean
        // the tray got the window's own icon.
        QCOMPARE(stand_ins.tray.lastData.hIcon.cacheKey(), window.windowIcon().cacheKey());
    }

    void minimisingHidesTheWindowAndKeepsTheIcon() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        window.minimiseToTray();
        // The hide may come through the event loop after the call returns, so this check retries
        // before the tray's state is read.
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(stand_ins.tray.shown);
        QCOMPARE(stand_ins.tray.removeCalls, 0);
    }

    void activatingTheIconOfAHiddenWindow_data() {
        QTest::addColumn<TrayActivation>("activation");
        QTest::addColumn<bool>("restored");
        QTest::newRow("double click") << TrayActivation::DoubleClick << true;
        // StatusNotifierItem trays report single clicks only.
        QTest::newRow("single click") << TrayActivation::Trigger << true;
        QTest::newRow("right click") << TrayActivation::Context << false;
        QTest::newRow("middle click") << TrayActivation::MiddleClick << false;
    }
    void activatingTheIconOfAHiddenWindow() {
        QFETCH(TrayActivation, activation);
        QFETCH(bool, restored);
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        hideInTray(window);
        stand_ins.tray.activate(activation);
        QCoreApplication::processEvents();
        QCOMPARE(window.isVisible(), restored);
        // A widget can be visible and minimised at once, so visibility alone does not show that
        // the window was restored.
        if (restored)
            QCOMPARE(window.windowState() & Qt::WindowMinimized, Qt::WindowStates());
    }

    void anActivationDuringARequestActsWhenTheRequestIsOver() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        hideInTray(window);
        // Runs inside the wait, as an activation forwarded from another thread would.
        QMetaObject::invokeMethod(
            &window, [&] { stand_ins.tray.activate(TrayActivation::DoubleClick); }, Qt::QueuedConnection);
        // The click is already queued, so the events handled during these 200 ms of work deliver
        // it while the request is still waiting.
        waitWhilePainting([] { QThread::msleep(200); });
        // The activation has to be held back, not applied inside the wait. The retrying check
        // below then processes events until it acts.
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(window.isVisible());
    }

    void aRestoredWindowStaysShown() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        // The second round starts from a window that was itself restored, so state left over from
        // the first minimise or restore can show up there.
        for (int round = 0; round < 2; ++round) {
            window.minimiseToTray();
            QTRY_VERIFY(!window.isVisible());
            stand_ins.tray.activate(TrayActivation::DoubleClick);
            // A hide still queued from the minimise would arrive in this pause; a check made at
            // once would miss it.
            QTest::qWait(50);
            QVERIFY(window.isVisible());
            QVERIFY(!window.isMinimized());
        }
    }

    // The click a StatusNotifierItem tray reports toggles the window between the screen and the tray.
    void aSingleClickHidesTheActiveWindowAndTheNextBringsItBack() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        window.activateWindow();
        // A single click hides the window only when it is active. If the test went on before
        // activation, the same click would count as a wish to see the window and restore it.
        QVERIFY(QTest::qWaitForWindowActive(&window));
        // A right click leaves the active window on screen. No events are processed between these
        // steps, so each activation has to act before activate returns.
        stand_ins.tray.activate(TrayActivation::Context);
        QVERIFY(window.isVisible());
        stand_ins.tray.activate(TrayActivation::Trigger);
        QVERIFY(!window.isVisible());
        QVERIFY(stand_ins.tray.shown);
        stand_ins.tray.activate(TrayActivation::Trigger);
        QVERIFY(window.isVisible());
        QCOMPARE(window.windowState(), Qt::WindowNoState);
    }

    void withoutATrayMinimisingDoesNotHide() {
        RecordingPlatform stand_ins;
        // Set before the window is built, so that it finds no tray from the start.
        stand_ins.tray.available = false;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        window.minimiseToTray();
        QTRY_VERIFY(window.isMinimized());
        // Without an icon there would be nothing to click to get a hidden window back, so it stays
        // an ordinary minimised one. The pause gives a late hide time to show.
        QTest::qWait(50);
        QVERIFY(window.isVisible());
    }

    void closingRemovesTheIconAndIsNeverRefused() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        // close returns false when the close event is ignored, so this also checks that nothing
        // refuses it.
        QVERIFY(window.close());
        QCOMPARE(stand_ins.tray.removeCalls, 1);
        QVERIFY(!stand_ins.tray.shown);
    }

    void theMenuRestoresRefreshesAndQuits() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        QStringList texts;
        for (const TrayMenuEntry& entry : stand_ins.tray.menu)
            texts << entry.text;
        QCOMPARE(texts, (QStringList{"Restore", "Refresh", "Quit"}));
        window.minimiseToTray();
        QTRY_VERIFY(!window.isVisible());
        QVERIFY(stand_ins.tray.choose(QStringLiteral("Restore")));
        QTRY_VERIFY(window.isVisible());
        QVERIFY(stand_ins.tray.choose(QStringLiteral("Quit")));
        // Quit has to close the window before choose returns, as no events are processed in
        // between.
        QVERIFY(!window.isVisible());
    }

    // A choice from the desktop's menu arrives as a queued call, also while a request waits.
    void aMenuChoiceDuringAWaitActsWhenTheWaitIsOver() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        window.minimiseToTray();
        QTRY_VERIFY(!window.isVisible());
        QMetaObject::invokeMethod(
            &window, [&] { stand_ins.tray.choose(QStringLiteral("Restore")); }, Qt::QueuedConnection);
        waitWhilePainting([] { QThread::msleep(200); });
        // Restore is held back in the same way as an activation of the icon.
        QVERIFY(!window.isVisible());
        QTRY_VERIFY(window.isVisible());
    }

    void theTooltipIsTheBlogsTitleWithTheLastStampOrTheError() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(offlineBranding));
        showLoaded(window);
        // Offline: no stamp has been read yet.
        QCOMPARE(stand_ins.tray.toolTip, QStringLiteral("The Example Blog"));
        // An error becomes a second line under the title. Setting an empty one removes that line
        // together with its line break.
        window.setTrayError(QStringLiteral("Last check failed at 14:05: blog.example did not answer"));
        QCOMPARE(stand_ins.tray.toolTip,
                 QStringLiteral("The Example Blog\nLast check failed at 14:05: blog.example did not answer"));
        window.setTrayError({});
        QCOMPARE(stand_ins.tray.toolTip, QStringLiteral("The Example Blog"));
    }

private:
    // Form_Load comes before show, so the icon is in the tray by the time the window appears. A
    // failed QVERIFY marks the running test as failed but returns from this helper only.
    static void showLoaded(Form1& window) {
        window.Form_Load();
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }
    // A loaded window, shown and then minimised into the tray.
    static void hideInTray(Form1& window) {
        showLoaded(window);
        window.minimiseToTray();
        // Waits until the window is really hidden, so that a window seen later was brought back by
        // the test's own event.
        QTRY_VERIFY(!window.isVisible());
    }
};

// The class with Q_OBJECT is defined in this source file, so the moc output has to be included
// below; without it the program does not link.
QTEST_MAIN(TrayTest)
#include "tst_tray.moc"
