#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "common/settings.h"
#include "tests/support/recording_platform.h"
#include "window/click_label.h"

#include <QHeaderView>
#include <QTreeView>
#include <QtTest>

Q_DECLARE_METATYPE(FeedRows)

namespace {

FeedRows rowsOf(std::initializer_list<FeedRow> rows) {
    FeedRows all;
    for (const FeedRow& row : rows)
        all.append(row);
    return all;
}

const FeedRows threeRows = rowsOf({{1, "banana", {}, "http://blog.example/1"},
                                   {2, "apple", {}, "http://blog.example/2"},
                                   {3, "cherry", {}, "http://blog.example/3"}});

// A shown main window whose list holds `rows`; nothing is fetched.
class ShownWindow {
public:
    explicit ShownWindow(const FeedRows& rows = {}, const QString& notice = {})
        : window(standIns.platform()) {
        if (!notice.isEmpty())
            window.itemList()->appendNotice(notice);
        window.itemList()->appendRows(rows);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void clickRow(int row) {
        QWidget* viewport = window.ListView1->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(row));
    }
    void clickHeader(int column) {
        QHeaderView* header = window.ListView1->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    QPoint rowCentre(int row) const { return window.ListView1->visualRect(window.itemList()->index(row, 1)).center(); }
    const QStringList& opened() const { return standIns.shell.opened; }

    RecordingPlatform standIns;
    Form1 window;
};

} // namespace

class ActionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void rowClickOpensThatRowsOwnLink() {
        ShownWindow shown(threeRows);
        shown.clickRow(2);
        QCOMPARE(shown.opened(), QStringList{u"http://blog.example/3"_qs});
    }

    void rowKeepsItsLinkAfterSorting() {
        ShownWindow shown(threeRows);
        shown.clickHeader(1); // "Message", first click: descending
        QCOMPARE(shown.window.ListView1->model()->index(0, 1).data().toString(), u"cherry"_qs);
        shown.clickRow(0);
        shown.clickRow(2);
        QCOMPARE(shown.opened(), (QStringList{u"http://blog.example/3"_qs, u"http://blog.example/2"_qs}));
    }

    void enterOpensTheSelectedRow() {
        ShownWindow shown(threeRows);
        shown.clickRow(1);
        QTest::keyClick(shown.window.ListView1, Qt::Key_Return);
        QTest::keyClick(shown.window.ListView1, Qt::Key_Down);
        QTest::keyClick(shown.window.ListView1, Qt::Key_Enter);
        QCOMPARE(shown.opened(),
                 (QStringList{u"http://blog.example/2"_qs, u"http://blog.example/2"_qs, u"http://blog.example/3"_qs}));
    }

    void rowsThatMustNotOpenOpenNothing_data() {
        QTest::addColumn<FeedRows>("rows");
        QTest::addColumn<QString>("notice");
        QTest::newRow("empty list") << FeedRows() << QString();
        QTest::newRow("Feed Unavailable") << FeedRows() << u"Feed Unavailable"_qs;
        QTest::newRow("refused link") << rowsOf({{1, "x", {}, "file:///etc/passwd"}}) << QString();
    }

    void rowsThatMustNotOpenOpenNothing() {
        QFETCH(FeedRows, rows);
        QFETCH(QString, notice);
        ShownWindow shown(rows, notice);
        shown.clickRow(0);
        QTest::mouseClick(shown.window.ListView1->viewport(), Qt::LeftButton, {}, QPoint(5, 5));
        shown.window.listview1_Click();
        QCOMPARE(shown.opened(), QStringList());
    }

    void headerClicksSortAndFlipTheOneOrder() {
        ShownWindow shown(threeRows);
        shown.clickHeader(1);
        QCOMPARE(shown.window.itemList()->sortState(), (SortState{1, 1, true}));
        shown.clickHeader(1);
        QCOMPARE(shown.window.itemList()->sortState(), (SortState{1, 0, true}));
        shown.clickHeader(0);
        QCOMPARE(shown.window.itemList()->sortState(), (SortState{0, 1, true}));
        QCOMPARE(shown.window.ListView1->header()->sortIndicatorOrder(), Qt::DescendingOrder);
        QCOMPARE(shown.window.ListView1->model()->index(0, 0).data().toString(), u"3"_qs);
        QCOMPARE(shown.opened(), QStringList());
    }

    void labelsOpenMailSiteAndProductPage_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("opened");

        QTest::newRow("contact") << u"Label3"_qs << u"a@blog.example"_qs << u"mailto:a@blog.example"_qs;
        QTest::newRow("empty contact") << u"Label3"_qs << QString() << u"mailto:"_qs;
        QTest::newRow("site") << u"Label8"_qs << u"by blog.example"_qs << u"http://blog.example"_qs;
        QTest::newRow("empty site line") << u"Label8"_qs << QString() << u"http://"_qs;
        QTest::newRow("site line of three characters") << u"Label8"_qs << u"by "_qs << u"http://"_qs;
        for (const char* banner : {"Label4", "Label5", "Label6"})
            QTest::newRow(banner) << QString::fromLatin1(banner) << u"anything"_qs << settings::productPageAddress();
    }

    void labelsOpenMailSiteAndProductPage() {
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, opened);
        ShownWindow shown;
        auto* clickable = shown.window.findChild<ClickLabel*>(label);
        QVERIFY(clickable);
        clickable->setText(caption);
        QTest::mouseClick(clickable, Qt::LeftButton);
        QCOMPARE(shown.opened(), QStringList{opened});
    }
};

QTEST_MAIN(ActionsTest)
#include "tst_actions.moc"
