#include "reader/main_window.h"
#include "tests/support/recording_platform.h"
#include "tests/support/scripted_transfer.h"
#include "tests/support/test_paths.h"

#include <QLabel>
#include <QTimer>
#include <QtTest>

#include <memory>

using scripted::failing;
using scripted::modifiedAt;
using scripted::status;

namespace {

const QString offlineBranding = test_paths::dataFile(QStringLiteral("loopback_branding.txt"));
const QString sunday = QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT");
const QString monday = QStringLiteral("Mon, 07 Nov 1994 10:15:00 GMT");

// A loaded main window (on the screen) whose watch talks to a scripted transfer; `first` answers the start-up check.
struct WatchedWindow {
    explicit WatchedWindow(const ScriptedAnswer& first) {
        auto scripted = std::make_unique<ScriptedTransfer>();
        transfer = scripted.get();
        transfer->answers = {first};
        stand_ins.transfer = std::move(scripted);
        window = std::make_unique<Form1>(stand_ins.platform(offlineBranding));
        window->Timer1->stop();
        window->Form_Load();
    }
    // The next tick's answer.
    void tick(const ScriptedAnswer& answer) {
        transfer->answers = {answer};
        window->Timer1_Timer();
    }
    QString stamp() const { return window->Labelx->text(); }

    RecordingPlatform stand_ins;
    ScriptedTransfer* transfer = nullptr;
    std::unique_ptr<Form1> window;
};

} // namespace

// How the main window applies what the change watch finds: the stamp, the beeps, the error box.
class WindowWatchTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startUpShowsTheFirstStampWithoutBeeping() {
        WatchedWindow watched(modifiedAt(sunday));
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
        QCOMPARE(watched.stand_ins.beep.count, 0);
        QCOMPARE(watched.transfer->requests.at(0).url, QStringLiteral("127.0.0.1/feed.xml"));
        QCOMPARE(watched.transfer->cancelCalls, 1);
    }

    void theTrayTooltipFollowsTheStamp() {
        WatchedWindow watched(modifiedAt(sunday));
        QCOMPARE(watched.stand_ins.tray.toolTip, QStringLiteral("The Example Blog\nUpdate : Sun, 06 Nov 1994 08:49"));
        watched.tick(modifiedAt(monday));
        QCOMPARE(watched.stand_ins.tray.toolTip, QStringLiteral("The Example Blog\nUpdate : Mon, 07 Nov 1994 10:15"));
    }

    void aChangeBeepsTwiceAbout200msApartAndTheSameValueAgainDoesNothing() {
        WatchedWindow watched(modifiedAt(sunday));
        watched.tick(modifiedAt(monday));
        QCOMPARE(watched.stand_ins.beep.count, 1);
        QCOMPARE(watched.stamp(), QStringLiteral("Mon, 07 Nov 1994 10:15"));
        QTRY_COMPARE(watched.stand_ins.beep.count, 2);
        const auto gap = watched.stand_ins.beep.times.at(1) - watched.stand_ins.beep.times.at(0);
        // Returned from the tick with one beep: the second never held the window up.
        QVERIFY2(gap >= std::chrono::milliseconds(180),
                 qPrintable(QString::number(std::chrono::duration_cast<std::chrono::milliseconds>(gap).count())));
        watched.tick(modifiedAt(monday));
        QTest::qWait(300);
        QCOMPARE(watched.stand_ins.beep.count, 2);
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
        QCOMPARE(watched.transfer->cancelCalls, 3);
    }

    void aChangeWithinTheSameMinuteIsAChange() {
        WatchedWindow watched(modifiedAt(monday));
        watched.tick(modifiedAt(QStringLiteral("Mon, 07 Nov 1994 10:15:42 GMT")));
        QTRY_COMPARE(watched.stand_ins.beep.count, 2);
        watched.tick(modifiedAt(QStringLiteral("Mon, 07 Nov 1994 10:15:49 GMT")));
        QTRY_COMPARE(watched.stand_ins.beep.count, 4);
        QCOMPARE(watched.stamp(), QStringLiteral("Mon, 07 Nov 1994 10:15"));
    }

    void aStampIsShownAsPlainText() {
        WatchedWindow watched(modifiedAt(QStringLiteral("<img src=file:/x.png>")));
        QCOMPARE(watched.stamp(), QStringLiteral("<img src=file:/x.png>"));
        QCOMPARE(watched.window->Labelx->textFormat(), Qt::PlainText);
    }

    void aFailedFirstStampIsSilentAndTheFirstGoodCheckBeeps() {
        WatchedWindow watched(failing(QStringLiteral("Couldn't connect to server")));
        QCOMPARE(watched.stamp(), QStringLiteral("Label9"));
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
        watched.tick(modifiedAt(sunday));
        QTRY_COMPARE(watched.stand_ins.beep.count, 2);
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
    }

    void aFailedCheckShowsOneBoxAndNeverBeeps_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("server fault") << status(500, QStringLiteral("Internal Server Error"))
                                      << "The feed could not be checked: 127.0.0.1 answered 500 Internal Server Error.";
        QTest::newRow("transfer error") << failing(QStringLiteral("Failed to connect to 10.0.0.8 port 3128"))
                                        << "The feed could not be checked: could not connect to 127.0.0.1.";
    }
    void aFailedCheckShowsOneBoxAndNeverBeeps() {
        QFETCH(ScriptedAnswer, answer);
        QFETCH(QString, text);
        WatchedWindow watched(modifiedAt(sunday));
        watched.tick(answer);
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
        QCOMPARE(watched.stand_ins.messages.shown.at(0).text, text);
        QCOMPARE(watched.stand_ins.messages.shown.at(0).caption, QStringLiteral("Tovrin RSS"));
        QCOMPARE(watched.stand_ins.beep.count, 0);
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
        // The next tick checks as usual.
        watched.tick(modifiedAt(sunday));
        QCOMPARE(watched.transfer->requests.size(), 3);
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
    }

    void anOutageShowsOneBoxThenTellsOnTheStampUntilTheFeedAnswers() {
        WatchedWindow watched(modifiedAt(sunday));
        for (int tick = 0; tick < 4; ++tick)
            watched.tick(tick % 2 ? failing(QStringLiteral("refused")) : status(502, QStringLiteral("Bad Gateway")));
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
        const QRegularExpression told(
            QStringLiteral("^Last check failed at \\d\\d:\\d\\d: could not connect to 127.0.0.1$"));
        QVERIFY2(told.match(watched.window->Labelx->toolTip()).hasMatch(),
                 qPrintable(watched.window->Labelx->toolTip()));
        QVERIFY(watched.stand_ins.tray.toolTip.endsWith(watched.window->Labelx->toolTip()));
        // Recovery with another version beeps as usual, and a failure after it is a new outage.
        watched.tick(modifiedAt(monday));
        QTRY_COMPARE(watched.stand_ins.beep.count, 2);
        QVERIFY(watched.window->Labelx->toolTip().isEmpty());
        QCOMPARE(watched.stand_ins.tray.toolTip, QStringLiteral("The Example Blog\nUpdate : Mon, 07 Nov 1994 10:15"));
        watched.tick(failing(QStringLiteral("refused")));
        QCOMPARE(watched.stand_ins.messages.shown.size(), 2);
    }

    void anOutageInTheTrayShowsNoBoxUntilTheWindowIsBack_data() {
        QTest::addColumn<bool>("lastsUntilRestored");
        QTest::newRow("lasting") << true;
        QTest::newRow("over before") << false;
    }
    void anOutageInTheTrayShowsNoBoxUntilTheWindowIsBack() {
        QFETCH(bool, lastsUntilRestored);
        WatchedWindow watched(modifiedAt(sunday));
        QVERIFY(QTest::qWaitForWindowExposed(watched.window.get()));
        watched.window->minimiseToTray();
        QTRY_VERIFY(!watched.window->isVisible());
        watched.tick(failing(QStringLiteral("refused")));
        watched.tick(failing(QStringLiteral("refused")));
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
        QVERIFY(watched.stand_ins.tray.toolTip.contains(QStringLiteral("could not connect to 127.0.0.1")));
        if (!lastsUntilRestored)
            watched.tick(modifiedAt(sunday));
        watched.stand_ins.tray.activate(TrayActivation::DoubleClick);
        QTRY_VERIFY(watched.window->isVisible());
        QTest::qWait(50);
        QCOMPARE(watched.stand_ins.messages.shown.size(), lastsUntilRestored ? 1 : 0);
    }

    void aTickDuringACheckOrItsErrorBoxDoesNothing() {
        WatchedWindow watched(modifiedAt(sunday));
        ScriptedAnswer slow = status(503, QStringLiteral("Service Unavailable"));
        slow.during = [&] { watched.window->Timer1_Timer(); };
        watched.stand_ins.messages.onShow = [&] { watched.window->Timer1_Timer(); };
        watched.tick(slow);
        QCOMPARE(watched.transfer->requests.size(), 2);
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
    }

    void ticksGoOnAndBeepWhileTheWindowIsInTheTray() {
        WatchedWindow watched(modifiedAt(sunday));
        watched.window->show();
        QVERIFY(QTest::qWaitForWindowExposed(watched.window.get()));
        watched.window->minimiseToTray();
        QTRY_VERIFY(!watched.window->isVisible());
        watched.transfer->answers = {modifiedAt(monday)};
        watched.window->Timer1->start(10);
        QTRY_COMPARE(watched.stand_ins.beep.count, 2);
        QVERIFY(!watched.window->isVisible());
    }
};

QTEST_MAIN(WindowWatchTest)
#include "tst_window_watch.moc"
