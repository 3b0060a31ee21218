/*
 * Drives the reader's main window with simulated clicks and keys and compares the addresses it
 * tries to open with an expected list. Each test builds its own window over a recording platform,
 * so requests end up in a string list that starts empty for every test and data row. Input goes
 * through the real widgets, and the window passes the resulting address to the recording shell.
 * Because whole lists are compared, a missing, extra or reordered opening fails just like a wrong
 * address. Keyboard tests must first wait until the window is active, since focus depends on it.
 */
#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "common/settings.h"
#include "tests/support/recording_platform.h"
#include "window/click_label.h"

#include <QHeaderView>
#include <QListWidget>
#include <QTreeView>
#include <QtTest>

// Lets FeedRows serve as a data column through addColumn and QFETCH. The macro has to stand
// outside any namespace, ahead of those uses.
Q_DECLARE_METATYPE(FeedRows)

namespace {

FeedRows rowsOf(std::initializer_list<FeedRow> rows) {
    FeedRows all;
    for (const FeedRow& row : rows)
        all.append(row);
    return all;
}

// Ids ascend while messages do not, so sorting by either column gives a different order:
// descending by message is cherry, banana, apple; descending by id is cherry, apple, banana.
const FeedRows threeRows = rowsOf({{1, "banana", {}, "http://blog.example/1"},
                                   {2, "apple", {}, "http://blog.example/2"},
                                   {3, "cherry", {}, "http://blog.example/3"}});

// A shown main window whose list holds `rows`; nothing is fetched.
class ShownWindow {
public:
    explicit ShownWindow(const FeedRows& rows = {}, const QString& notice = {})
        : window(standIns.platform()) {
        // An empty notice adds nothing, so the default arguments leave the list as the window
        // built it.
        if (!notice.isEmpty())
            window.itemList()->appendNotice(notice);
        window.itemList()->appendRows(rows);
        window.show();
        // Clicks are aimed at laid-out rows and header sections, so the window has to be on screen
        // before a test goes on.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
    }

    void clickRow(int row) {
        QWidget* viewport = window.ListView1->viewport();
        QTest::mouseClick(viewport, Qt::LeftButton, {}, rowCentre(row));
    }
    // Aims at the middle of the section, away from the edges where a press would start a resize. A
    // section at position 60 with width 100 is clicked at x = 110. The position is relative to the
    // header's viewport, which is also the click target.
    void clickHeader(int column) {
        QHeaderView* header = window.ListView1->header();
        const int x = header->sectionViewportPosition(column) + header->sectionSize(column) / 2;
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
    }
    // The row counts positions as displayed, so after sorting it names whatever now stands there.
    // visualRect answers in viewport coordinates, the ones clickRow needs, and only for an index
    // of the view's own model.
    QPoint rowCentre(int row) const { return window.ListView1->visualRect(window.itemList()->index(row, 1)).center(); }
    const QStringList& opened() const { return standIns.shell.opened; }

    // Must stay declared before the window: members are constructed in this order and destroyed in
    // reverse, so the platform handed to the window outlives it.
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
        // The last row separates the two sort keys: it is apple, link 2, by message, but would be
        // banana, link 1, by id.
        shown.clickRow(2);
        // The extra parentheses keep the commas inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(shown.opened(), (QStringList{u"http://blog.example/3"_qs, u"http://blog.example/2"_qs}));
    }

    void enterOpensTheSelectedRow() {
        ShownWindow shown(threeRows);
        shown.clickRow(1);
        QTest::keyClick(shown.window.ListView1, Qt::Key_Return);
        QTest::keyClick(shown.window.ListView1, Qt::Key_Down);
        QTest::keyClick(shown.window.ListView1, Qt::Key_Enter);
        // The click opens link 2 and Return opens it again. Down only moves to the third row,
        // adding no entry, and Enter then opens link 3.
        QCOMPARE(shown.opened(),
                 (QStringList{u"http://blog.example/2"_qs, u"http://blog.example/2"_qs, u"http://blog.example/3"_qs}));
    }

    // The row with the focus frame opens from the first key on: right after start it is current
    // but not selected.
    void enterOpensTheRowWithTheFocusFrameRightAfterStart_data() {
        QTest::addColumn<QList<int>>("keys");
        QTest::addColumn<QString>("opened");
        QTest::newRow("Enter") << QList<int>{Qt::Key_Return} << u"http://blog.example/1"_qs;
        QTest::newRow("Home, Enter") << QList<int>{Qt::Key_Home, Qt::Key_Enter} << u"http://blog.example/1"_qs;
        QTest::newRow("Down, Enter") << QList<int>{Qt::Key_Down, Qt::Key_Return} << u"http://blog.example/2"_qs;
    }
    void enterOpensTheRowWithTheFocusFrameRightAfterStart() {
        QFETCH(QList<int>, keys);
        QFETCH(QString, opened);
        ShownWindow shown(threeRows);
        shown.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        // Both checks pin the starting state the data rows rely on: the list has the focus and row
        // 0 is current, so Home stays there and Down reaches link 2.
        QCOMPARE(QApplication::focusWidget(), shown.window.ListView1);
        QCOMPARE(shown.window.ListView1->currentIndex().row(), 0);
        for (const int key : keys)
            QTest::keyClick(QApplication::focusWidget(), Qt::Key(key));
        QCOMPARE(shown.opened(), QStringList{opened});
    }

    // Only what is shown takes the focus: the list, the site line, the contact line, the banner.
    void tabGoesRoundTheVisibleControlsInOrder() {
        ShownWindow shown(threeRows);
        shown.window.Label8->setText(u"by blog.example"_qs);
        shown.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        QStringList visited;
        // Each control is recorded before Tab leaves it, so four controls take five rounds: the
        // fifth shows that the focus wraps to the list.
        for (int tab = 0; tab < 5; ++tab) {
            QWidget* focused = QApplication::focusWidget();
            QVERIFY(focused && focused->isVisible() && shown.window.rect().contains(focused->geometry()));
            visited << focused->objectName();
            QTest::keyClick(focused, Qt::Key_Tab);
        }
        QCOMPARE(visited, (QStringList{u"ListView1"_qs, u"Label8"_qs, u"Label3"_qs, u"Label4"_qs, u"ListView1"_qs}));
        QCOMPARE(shown.window.List2->focusPolicy(), Qt::NoFocus);
        QVERIFY(!shown.window.List2->isVisible());
    }

    void enterOrSpaceActivatesALine_data() {
        QTest::addColumn<QString>("label");
        QTest::addColumn<int>("key");
        QTest::addColumn<QString>("opened");
        // The cast is needed because a value's type must match its column exactly, and this column
        // was declared as int.
        QTest::newRow("contact line, Enter") << u"Label3"_qs << int(Qt::Key_Return) << u"mailto:a@blog.example"_qs;
        QTest::newRow("site line, Space") << u"Label8"_qs << int(Qt::Key_Space) << u"http://blog.example"_qs;
        QTest::newRow("banner, keypad Enter") << u"Label4"_qs << int(Qt::Key_Enter) << settings::productPageAddress();
    }
    void enterOrSpaceActivatesALine() {
        QFETCH(QString, label);
        QFETCH(int, key);
        QFETCH(QString, opened);
        ShownWindow shown;
        shown.window.Label3->setText(u"a@blog.example"_qs);
        shown.window.Label8->setText(u"by blog.example"_qs);
        shown.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        auto* line = shown.window.findChild<ClickLabel*>(label);
        line->setFocus(Qt::TabFocusReason);
        // An ordinary key must open nothing. Checking that first means the single entry expected
        // below can only come from the key under test.
        QTest::keyClick(line, Qt::Key_A);
        QCOMPARE(shown.opened(), QStringList());
        QTest::keyClick(line, Qt::Key(key));
        QCOMPARE(shown.opened(), QStringList{opened});
    }

    // An outline in the line's own text colour runs around the text while the line has the focus.
    void aFocusedLineShowsAnOutlineInItsTextColour_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("contact line") << u"Label3"_qs;
        QTest::newRow("site line, on the banner") << u"Label8"_qs;
        QTest::newRow("banner name") << u"Label4"_qs;
    }
    void aFocusedLineShowsAnOutlineInItsTextColour() {
        QFETCH(QString, label);
        ShownWindow shown;
        shown.window.Label8->setText(u"by blog.example"_qs);
        shown.window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&shown.window));
        auto* line = shown.window.findChild<ClickLabel*>(label);
        const QColor text = line->palette().color(line->foregroundRole());
        const auto outlined = [&] {
            // Grabbing from the window, not from the line, also paints whatever lies behind the
            // line.
            const QImage picture = shown.window.grab(line->geometry()).toImage();
            // The outline's left edge: a column of the text colour as tall as the text.
            const int tall = std::min(picture.height(), line->fontMetrics().height()) - 2;
            // Looks for an unbroken vertical run of the exact text colour; any other pixel resets
            // the count. With a font height of 16 in a picture 20 high, 14 pixels in a row are
            // needed.
            for (int x = 0; x < picture.width(); ++x) {
                int run = 0;
                for (int y = 0; y < picture.height() && run < tall; ++y)
                    run = picture.pixelColor(x, y) == text ? run + 1 : 0;
                if (run >= tall)
                    return true;
            }
            return false;
        };
        // Without focus the letters alone must not count as an outline, otherwise the check after
        // setFocus would prove nothing.
        QVERIFY(!outlined());
        line->setFocus(Qt::TabFocusReason);
        QTRY_VERIFY(outlined());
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
        // Calls the click handler directly as well, so the result does not depend on the mouse
        // having hit a row.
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
        // The previous click left the order at 0, so a new column does not inherit it: the value
        // is 1 again, which the header shows as descending, putting id 3 on top.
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
        // The caption is arbitrary here, as these labels open the same product page whatever their
        // text.
        for (const char* banner : {"Label4", "Label5", "Label6"})
            QTest::newRow(banner) << QString::fromLatin1(banner) << u"anything"_qs << settings::productPageAddress();
    }

    void labelsOpenMailSiteAndProductPage() {
        QFETCH(QString, label);
        QFETCH(QString, caption);
        QFETCH(QString, opened);
        ShownWindow shown;
        auto* clickable = shown.window.findChild<ClickLabel*>(label);
        // findChild goes by object name and returns null when none matches, so a renamed label
        // stops the test here.
        QVERIFY(clickable);
        clickable->setText(caption);
        QTest::mouseClick(clickable, Qt::LeftButton);
        QCOMPARE(shown.opened(), QStringList{opened});
    }
};

// Supplies main with an application object and runs the slots, calling each one once per row of
// its _data partner. The moc include below is needed because the Q_OBJECT class is defined in a
// source file.
QTEST_MAIN(ActionsTest)
#include "tst_actions.moc"
