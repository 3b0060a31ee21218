/*
 * Drives a shown QTreeView with CutOffTextTooltips as its delegate and FillingColumn on its middle
 * column, and checks what a user would see of both. Each test builds its own ShownList and waits
 * until the window is exposed before it sends events or changes sizes. Results that arrive through
 * the event loop are polled with the QTRY macros. The known starting widths let the expected ones
 * be worked out by hand.
 */
#include "window/cut_off_text_tooltips.h"
#include "window/filling_column.h"

#include <QHeaderView>
#include <QHelpEvent>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QToolTip>
#include <QTreeView>
#include <QtTest>

namespace {

const QString longTitle = QStringLiteral("A title far too long for the narrow column it is shown in");

// A shown tree view of three columns (60, 120 and 100 pixels) that just fits its viewport, with
// `rows` rows whose middle cell holds `title`; the middle column fills the view.
struct ShownList {
    explicit ShownList(int rows, const QString& title = QStringLiteral("Short")) {
        for (int row = 0; row < rows; ++row)
            model.appendRow({new QStandardItem(QString::number(row)), new QStandardItem(title),
                             new QStandardItem(QStringLiteral("Mon, 07 Nov 1994"))});
        view.setModel(&model);
        view.setRootIsDecorated(false);
        // A stretched last section would take up spare width itself, and the tests could not tell
        // what the middle column gained.
        view.header()->setStretchLastSection(false);
        view.setItemDelegate(new CutOffTextTooltips(&view));
        view.setColumnWidth(0, 60);
        view.setColumnWidth(1, 120);
        view.setColumnWidth(2, 100);
        new FillingColumn(&view, 1);
        // The columns add up to 60 + 120 + 100 = 280 and the frame takes its width on both sides,
        // so the viewport starts exactly 280 wide with no spare room.
        view.resize(280 + 2 * view.frameWidth(), 200);
        view.show();
    }
    // Asks the cell at row 0, column for its tooltip; the text shown, empty for none.
    QString tooltipOf(int column) {
        const QRect cell = view.visualRect(model.index(0, column));
        QHelpEvent event(QEvent::ToolTip, cell.center(), view.viewport()->mapToGlobal(cell.center()));
        QCoreApplication::sendEvent(view.viewport(), &event);
        return QToolTip::isVisible() ? QToolTip::text() : QString();
    }

    // Declared before the view so that it is destroyed after it: the view never outlives the model
    // it shows.
    QStandardItemModel model;
    QTreeView view;
};

} // namespace

class ListViewHelpersTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aCutOffCellShowsItsWholeTextAsATooltip_data() {
        QTest::addColumn<QString>("title");
        QTest::addColumn<QString>("tooltip");
        QTest::newRow("cut off") << longTitle << longTitle;
        QTest::newRow("fits: no tooltip") << QStringLiteral("Short") << QString();
    }
    void aCutOffCellShowsItsWholeTextAsATooltip() {
        QFETCH(QString, title);
        QFETCH(QString, tooltip);
        ShownList list(1, title);
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        QCOMPARE(list.tooltipOf(1), tooltip);
        QToolTip::hideText();
    }

    void aTooltipOfTheModelWins() {
        ShownList list(1, longTitle);
        list.model.item(0, 1)->setToolTip(QStringLiteral("from the model"));
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        // Each retry calls tooltipOf again and so sends a fresh help event.
        QTRY_COMPARE(list.tooltipOf(1), QStringLiteral("from the model"));
        QToolTip::hideText();
    }

    void theVerticalScrollBarTakesItsRoomFromTheFillingColumn() {
        ShownList list(2);
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        QCOMPARE(list.view.columnWidth(1), 120);
        // With 42 rows in a view 200 pixels high, the rows cannot all fit, so the vertical bar
        // must appear.
        for (int row = 0; row < 40; ++row)
            list.model.appendRow(new QStandardItem(QString::number(row)));
        QTRY_VERIFY(list.view.verticalScrollBar()->isVisible());
        QTRY_COMPARE(list.view.columnWidth(1), 120 - list.view.verticalScrollBar()->width());
        QVERIFY(!list.view.horizontalScrollBar()->isVisible());
        QCOMPARE(list.view.columnWidth(0), 60);
        QCOMPARE(list.view.columnWidth(2), 100);
        // Without the bar again, the column has its width back.
        list.model.removeRows(2, 40);
        QTRY_VERIFY(!list.view.verticalScrollBar()->isVisible());
        QTRY_COMPARE(list.view.columnWidth(1), 120);
    }

    void aWiderViewGivesItsRoomToTheFillingColumn() {
        ShownList list(2);
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        list.view.resize(list.view.width() + 200, list.view.height());
        // All 200 extra pixels go to the middle column: 120 + 200 = 320.
        QTRY_COMPARE(list.view.columnWidth(1), 320);
        QCOMPARE(list.view.columnWidth(0), 60);
        QCOMPARE(list.view.columnWidth(2), 100);
        QVERIFY(!list.view.horizontalScrollBar()->isVisible());
    }

    void aColumnTheUserWidensTakesItsRoomFromTheFillingColumn() {
        ShownList list(2);
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        list.view.header()->resizeSection(2, 150);
        // The date column grew by 50, so 120 - 50 = 70 is left. This check does not retry, so the
        // width must change while resizeSection runs.
        QCOMPARE(list.view.columnWidth(1), 70);
        QTRY_VERIFY(!list.view.horizontalScrollBar()->isVisible());
    }

    // Widened past the view, it scrolls; it keeps that width until the view is wider still.
    void theFillingColumnKeepsTheWidthTheUserGaveIt() {
        ShownList list(2, longTitle);
        QVERIFY(QTest::qWaitForWindowExposed(&list.view));
        list.view.header()->resizeSection(1, 400);
        QTRY_VERIFY(list.view.horizontalScrollBar()->isVisible());
        list.view.resize(list.view.width() + 100, list.view.height());
        // The viewport is 280 + 100 = 380 and the other columns need 160, which leaves 220, less
        // than the 400 the user chose, so the width stays.
        QTRY_COMPARE(list.view.viewport()->width(), 380);
        QCOMPARE(list.view.columnWidth(1), 400);
        list.view.resize(list.view.width() + 220, list.view.height());
        // Now the viewport is 380 + 220 = 600; less 160 that leaves 440, more than 400, so the
        // column fills the view again.
        QTRY_COMPARE(list.view.columnWidth(1), 440);
        QTRY_VERIFY(!list.view.horizontalScrollBar()->isVisible());
    }
};

QTEST_MAIN(ListViewHelpersTest)
#include "tst_list_view_helpers.moc"
