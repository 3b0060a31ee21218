/*
 * Checks the main window's change watch without a network: scripted answers go in through
 * ScriptedTransfer, and the stamp label, tray tooltip, beeps and message boxes are read back
 * afterwards. Each test builds its own WatchedWindow, whose constructor already runs the first
 * check, so the request counts include that one. Later checks come from tick(), which calls the
 * timer handler directly; the last test lets the real timer run instead.
 */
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

// Built during static initialisation, before QTEST_MAIN creates the application object, so
// dataFile() has to work without one.
const QString offlineBranding = test_paths::dataFile(QStringLiteral("loopback_branding.txt"));
const QString sunday = QStringLiteral("Sun, 06 Nov 1994 08:49:37 GMT");
const QString monday = QStringLiteral("Mon, 07 Nov 1994 10:15:00 GMT");

// A loaded main window whose watch talks to a scripted transfer; `first` answers the start-up check.
struct WatchedWindow {
    // The order matters: the answer must be in place before Form_Load(), which makes the start-up
    // check, and the timer is stopped first so that ticks come from the test's own calls.
    explicit WatchedWindow(const ScriptedAnswer& first) {
        auto scripted = std::make_unique<ScriptedTransfer>();
        // The plain pointer is taken before ownership moves on, so that tests can still script
        // answers and read the recorded requests.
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

    void aChangedStampBeepsTwiceAndTheSameStampAgainDoesNothing() {
        WatchedWindow watched(modifiedAt(sunday));
        watched.tick(modifiedAt(monday));
        QCOMPARE(watched.stand_ins.beep.count, 2);
        QCOMPARE(watched.stamp(), QStringLiteral("Mon, 07 Nov 1994 10:15"));
        watched.tick(modifiedAt(monday));
        // Differs from the stamp before it only in its seconds, 10:15:42 against 10:15:00. Both
        // are shown as 10:15, so this is no change and the beep count stays at 2.
        watched.tick(modifiedAt(QStringLiteral("Mon, 07 Nov 1994 10:15:42 GMT")));
        QCOMPARE(watched.stand_ins.beep.count, 2);
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
        // The start-up check and three ticks make four: one cancel call per check, whether or not
        // the stamp changed.
        QCOMPARE(watched.transfer->cancelCalls, 4);
    }

    void aStampIsShownAsPlainText() {
        WatchedWindow watched(modifiedAt(QStringLiteral("<img src=file:/x.png>")));
        QCOMPARE(watched.stamp(), QStringLiteral("<img src=file:/x.png>"));
        // QLabel's default format guesses, and would render text that looks like a tag as rich
        // text. text() returns the same string either way, so the format needs its own check.
        QCOMPARE(watched.window->Labelx->textFormat(), Qt::PlainText);
    }

    void aFailedFirstStampIsSilentAndTheFirstGoodCheckBeeps() {
        WatchedWindow watched(failing(QStringLiteral("Couldn't connect to server")));
        // With no stamp yet, the label keeps this placeholder. The first good check then counts as
        // a change and beeps, unlike a good start-up check.
        QCOMPARE(watched.stamp(), QStringLiteral("Label9"));
        QVERIFY(watched.stand_ins.messages.shown.isEmpty());
        watched.tick(modifiedAt(sunday));
        QCOMPARE(watched.stand_ins.beep.count, 2);
        QCOMPARE(watched.stamp(), QStringLiteral("Sun, 06 Nov 1994 08:49"));
    }

    // An HTTP error is worded from its code and reason, while a transfer error is shown in its own
    // words.
    void aFailedCheckShowsOneBoxAndNeverBeeps_data() {
        QTest::addColumn<ScriptedAnswer>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("server fault") << status(500, QStringLiteral("Internal Server Error"))
                                      << "The feed answered 500 Internal Server Error";
        QTest::newRow("missing feed") << status(404, QStringLiteral("Not Found")) << "The feed answered 404 Not Found";
        QTest::newRow("transfer error") << failing(QStringLiteral("Couldn't connect to server"))
                                        << "Couldn't connect to server";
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
        // Start-up, the failed check and this one make three. The old stamp survived the failure,
        // so the same date again neither beeps nor opens a second box.
        QCOMPARE(watched.transfer->requests.size(), 3);
        QCOMPARE(watched.stand_ins.messages.shown.size(), 1);
    }

    void aTickDuringACheckOrItsErrorBoxDoesNothing() {
        WatchedWindow watched(modifiedAt(sunday));
        ScriptedAnswer slow = status(503, QStringLiteral("Service Unavailable"));
        // Both hooks re-enter the timer handler, one while the check is under way and one while
        // its error box is up. A nested check would raise the request count above 2, the start-up
        // check plus the slow one.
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
        // Scripted before the timer starts, so that the first real tick already finds the new
        // stamp.
        watched.transfer->answers = {modifiedAt(monday)};
        watched.window->Timer1->start(10);
        QTRY_COMPARE(watched.stand_ins.beep.count, 2);
        QVERIFY(!watched.window->isVisible());
    }
};

QTEST_MAIN(WindowWatchTest)
#include "tst_window_watch.moc"
