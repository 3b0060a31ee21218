#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"
#include "window/painting_wait.h"

#include <QLabel>
#include <QTemporaryFile>
#include <QTreeView>
#include <QtTest>

namespace {

QByteArray feedOf(int items) {
    QByteArray body = "<rss version=\"2.0\"><channel><title>Blog</title><link>http://blog.example/</link>";
    for (int n = 1; n <= items; ++n)
        body += "<item><title>Post " + QByteArray::number(n) + "</title><link>http://blog.example/" +
                QByteArray::number(n) + "</link></item>";
    return body + "</channel></rss>";
}

// Notes the first time a widget is painted: how many rows the list held then, and whether a
// request was waiting.
class FirstPaint final : public QObject {
public:
    FirstPaint(QWidget* widget, const ItemListModel* rows)
        : rows_(rows) {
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
        }
        return false;
    }

private:
    const ItemListModel* rows_;
};

} // namespace

// What the window shows while start-up and the listings wait for the feed's server.
class StartUpTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(server.start());
        QVERIFY(brandingWithoutFeed.open());
        brandingWithoutFeed.write("editor@blog.example:The Example Blog");
        brandingWithoutFeed.flush();
    }

    void aSlowHostFindsTheWindowOnTheScreenAndPaintedBeforeTheRows() {
        server.setRoute(QStringLiteral("/slow.xml"), LoopbackRoute{.body = feedOf(3), .delayMs = 1500});
        RecordingPlatform standIns;
        Form1 window(standIns.platform(brandingWithoutFeed.fileName()));
        window.Timer1->stop();
        window.Label7->setText(server.hostAndPath(QStringLiteral("/slow.xml")));
        FirstPaint firstPaint(window.ListView1->viewport(), window.itemList());
        window.Form_Load();
        QVERIFY(firstPaint.painted);
        QVERIFY(firstPaint.duringWait);
        QCOMPARE(firstPaint.rowsThen, 0);
        QCOMPARE(window.itemList()->rowCount(), 3);
    }

private:
    LoopbackServer server;
    QTemporaryFile brandingWithoutFeed;
};

QTEST_MAIN(StartUpTest)
#include "tst_start_up.moc"
