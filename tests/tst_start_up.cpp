#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"
#include "tests/support/test_paths.h"
#include "web/painting_wait.h"

#include <QLabel>
#include <QGuiApplication>
#include <QTreeView>
#include <QtTest>

#include <functional>

namespace {

QByteArray feedOf(int items) {
    QByteArray body = "<rss version=\"2.0\"><channel><title>Blog</title><link>http://blog.example/</link>";
    for (int n = 1; n <= items; ++n)
        body += "<item><title>Post " + QByteArray::number(n) + "</title><link>http://blog.example/" +
                QByteArray::number(n) + "</link></item>";
    return body + "</channel></rss>";
}

// Runs `look` from the event loop once, as soon as a request's wait lets events through, and
// notes whether it ran inside a wait.
class LookDuringWait final : public QObject {
public:
    explicit LookDuringWait(std::function<void()> look)
        : look_(std::move(look)) {
        QCoreApplication::postEvent(this, new QEvent(QEvent::User));
    }
    bool ranDuringWait = false;

protected:
    bool event(QEvent* event) override {
        if (event->type() != QEvent::User)
            return QObject::event(event);
        ranDuringWait = isWaitingWhilePainting();
        look_();
        return true;
    }

private:
    std::function<void()> look_;
};

// Notes the first time a widget is painted: how many rows the list held then, and whether a
// request was waiting; `look` runs then too.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget* widget, const ItemListModel* rows, std::function<void()> look = {})
        : rows_(rows)
        , look_(std::move(look)) {
        widget->installEventFilter(this);
    }
    bool painted = false;
    bool duringWait = false;
    int rowsThen = -1;

protected:
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint && !painted) {
            painted = true;
            duringWait = isWaitingWhilePainting();
            rowsThen = rows_->rowCount();
            if (look_)
                look_();
        }
        return false;
    }

private:
    const ItemListModel* rows_;
    std::function<void()> look_;
};

} // namespace

Q_DECLARE_METATYPE(LoopbackRoute)

// What the window shows while start-up and the listings wait for the feed's server.
class StartUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QVERIFY(server.start()); }

    void aSlowHostFindsTheWindowOnTheScreenAndPaintedBeforeTheRows() {
        server.setRoute(QStringLiteral("/slow.xml"), LoopbackRoute{.body = feedOf(3), .delayMs = 1500});
        RecordingPlatform standIns;
        Form1 window(standIns.platform(brandingWithoutFeed));
        window.Timer1->stop();
        window.Label7->setText(server.hostAndPath(QStringLiteral("/slow.xml")));
        FirstPaint firstPaint(window.ListView1->viewport(), window.itemList());
        window.Form_Load();
        QVERIFY(firstPaint.painted);
        QVERIFY(firstPaint.duringWait);
        QCOMPARE(firstPaint.rowsThen, 0);
        QCOMPARE(window.itemList()->rowCount(), 3);
    }

    void aListingShowsTheBusyPointerAndKeepsTheRowsUntilTheNewOnesAreThere() {
        server.setRoute(QStringLiteral("/feed.xml"), LoopbackRoute{.body = feedOf(3)});
        Loaded loaded(*this, QStringLiteral("/feed.xml"));
        server.setRoute(QStringLiteral("/feed.xml"), LoopbackRoute{.body = feedOf(2), .delayMs = 800});
        Seen seen;
        LookDuringWait look([&] { seen = loaded.see(); });
        loaded.window.RefreshFeed();
        QVERIFY(look.ranDuringWait);
        QCOMPARE(seen.pointer, int(Qt::BusyCursor));
        QCOMPARE(seen.rows, 3);
        QVERIFY(!seen.lineShown);
        QCOMPARE(loaded.window.itemList()->rowCount(), 2);
        QVERIFY(!QGuiApplication::overrideCursor());
    }

    void anEmptyListSaysWhatItIsReading() {
        server.setRoute(QStringLiteral("/slow.xml"), LoopbackRoute{.body = feedOf(1), .delayMs = 800});
        RecordingPlatform standIns;
        Form1 window(standIns.platform(brandingWithoutFeed));
        window.Timer1->stop();
        window.Label7->setText(server.hostAndPath(QStringLiteral("/slow.xml")));
        QString line;
        int lineWidth = 0;
        FirstPaint firstPaint(window.ListView1->viewport(), window.itemList(), [&] {
            line = shownLine(window);
            lineWidth = window.ListView1->viewport()->findChild<QLabel*>(QStringLiteral("listLine"))->width();
        });
        window.Form_Load();
        QVERIFY(firstPaint.duringWait);
        QCOMPARE(line, QStringLiteral("Reading %1\u2026").arg(server.hostAndPath(QStringLiteral("/slow.xml"))));
        // Laid out across the list as it is on the screen, not as it was before the window showed.
        QVERIFY2(lineWidth > window.ListView1->viewport()->width() / 2, qPrintable(QString::number(lineWidth)));
        QCOMPARE(shownLine(window), QString());
    }

    void aListWithoutItemsSaysWhyOnItsRowAndBelowIt_data() {
        QTest::addColumn<QString>("address");
        QTest::addColumn<LoopbackRoute>("route");
        QTest::addColumn<QString>("reason");
        QTest::newRow("refused") << "127.0.0.1:1/feed.xml" << LoopbackRoute{} << "Could not connect to 127.0.0.1.";
        QTest::newRow("not found") << "/missing.xml" << LoopbackRoute{.status = 404, .reason = "Not Found"}
                                   << "127.0.0.1 answered 404 Not Found.";
        QTest::newRow("not a feed") << "/page.html" << LoopbackRoute{.body = "<html><p>hello</p></html>"}
                                    << "The document is not a feed.";
        QTest::newRow("a feed without items") << "/empty.xml" << LoopbackRoute{.body = feedOf(0)} << "";
    }
    void aListWithoutItemsSaysWhyOnItsRowAndBelowIt() {
        QFETCH(QString, address);
        QFETCH(LoopbackRoute, route);
        QFETCH(QString, reason);
        if (address.startsWith(u'/'))
            server.setRoute(address, route);
        Loaded loaded(*this, address);
        const ItemListModel& rows = *loaded.window.itemList();
        if (reason.isEmpty()) {
            QCOMPARE(rows.rowCount(), 0);
            QCOMPARE(shownLine(loaded.window), QStringLiteral("The feed lists no items."));
            return;
        }
        QCOMPARE(rows.rowCount(), 1);
        QCOMPARE(rows.rowAt(0).serial, QStringLiteral("Feed Unavailable"));
        QCOMPARE(rows.data(rows.index(0, 0), Qt::ToolTipRole).toString(), reason);
        QVERIFY(loaded.window.ListView1->isFirstColumnSpanned(0, {}));
        QCOMPARE(shownLine(loaded.window), reason);
        // Shown whole: the row's text is not cut by the "Serial" column.
        const QRect cell = loaded.window.ListView1->visualRect(rows.index(0, 0));
        QVERIFY(cell.width() >= loaded.window.ListView1->fontMetrics().horizontalAdvance(rows.rowAt(0).serial));
    }

private:
    // The line below the rows as the user sees it: its text while shown, else nothing.
    static QString shownLine(const Form1& window) {
        const auto* line = window.ListView1->viewport()->findChild<QLabel*>(QStringLiteral("listLine"));
        return line && line->isVisible() ? line->text() : QString();
    }

    // What the window showed at one moment.
    struct Seen {
        int pointer = -1;
        int rows = -1;
        bool lineShown = false;
    };

    // A window loaded against a path of the server, or against an address of its own.
    struct Loaded {
        Loaded(StartUpTest& test, const QString& address)
            : window(standIns.platform(test.brandingWithoutFeed)) {
            window.Timer1->stop();
            window.Label7->setText(address.startsWith(u'/') ? test.server.hostAndPath(address) : address);
            window.Form_Load();
        }
        Seen see() const {
            const QCursor* pointer = QGuiApplication::overrideCursor();
            return {pointer ? int(pointer->shape()) : -1, window.itemList()->rowCount(), !shownLine(window).isEmpty()};
        }
        RecordingPlatform standIns;
        Form1 window;
    };

    LoopbackServer server;
    // A record without a feed address: each test points Label7 at the server itself.
    const QString brandingWithoutFeed = test_paths::dataFile(QStringLiteral("branding_without_feed.txt"));
};

QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
