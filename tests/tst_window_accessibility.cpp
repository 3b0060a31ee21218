#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "common/settings.h"
#include "tests/support/recording_platform.h"
#include "window/click_label.h"

#include <QAccessible>
#include <QListWidget>
#include <QTreeView>
#include <QtTest>

namespace {

// The first date parses and the second does not, so one listing covers both the reformatted date
// and the date read as it stands.
FeedRows twoRows() {
    FeedRows rows;
    rows.append({1, "Mango harvest", "Mon, 14 Dec 2026 10:00:00 GMT", "http://blog.example/1"});
    rows.append({2, "Apple pie", "sometime", "http://blog.example/2"});
    return rows;
}

// Every object in the tree below `node`, as screen readers walk it.
void collect(QAccessibleInterface* node, QList<QAccessibleInterface*>& found) {
    // A node goes in before its children, so the list runs depth first from the window down. An
    // index may have no interface, and such a slot is passed over.
    found.append(node);
    for (int i = 0; i < node->childCount(); ++i)
        if (QAccessibleInterface* child = node->child(i))
            collect(child, found);
}

QList<QObject*> objectsInTree(QWidget* window) {
    QList<QAccessibleInterface*> found;
    collect(QAccessible::queryAccessibleInterface(window), found);
    // Interfaces without a QObject of their own, such as the cells of an item view, give null
    // here. The list may therefore hold nulls; lookups of real widgets are not disturbed by them.
    QList<QObject*> objects;
    for (QAccessibleInterface* node : found)
        objects << node->object();
    return objects;
}

// The shown window with the rows, read from the test's branding record; the list has the focus.
struct ShownWindow {
    ShownWindow()
        : window(standIns.platform()) {
        // The list takes its name from this record, so it is read before a test asks for any name.
        window.readBrandingRecord();
        window.itemList()->appendRows(twoRows());
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
    }
    QAccessibleInterface* list() const { return QAccessible::queryAccessibleInterface(window.ListView1); }

    RecordingPlatform standIns;
    Form1 window;
};

} // namespace

class WindowAccessibilityTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // These fix what a local date text can depend on. In UTC, 10:00 GMT stays 10:00, and
        // British English puts the day before the month, as in the 14/12/2026 expected below.
        qputenv("TZ", "UTC");
        QLocale::setDefault(QLocale(QStringLiteral("en_GB")));
    }

    void theListIsNamedAfterTheBlog() {
        RecordingPlatform standIns;
        Form1 window(standIns.platform());
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(window.ListView1);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Kestrin Tovrin 1.0"));
        window.readBrandingRecord();
        // The same interface must now give another name, so the name has to be looked up when
        // asked for and not kept from the first query.
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("The Example Blog"));
    }

    // The focus lands on the row's "Message" cell, never on its serial: its name is the title,
    // its description the date and then the serial.
    void aRowReadsAsItsTitleThenItsDateAndSerial() {
        ShownWindow shown;
        QTest::keyClick(shown.window.ListView1, Qt::Key_Home);
        QAccessibleInterface* focused = shown.list()->focusChild();
        QVERIFY(focused);
        QCOMPARE(focused->tableCellInterface()->columnIndex(), 1);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Mango harvest"));
        // The date is spoken without its weekday and seconds, and the serial follows after a
        // comma.
        QCOMPARE(focused->text(QAccessible::Description), QStringLiteral("14/12/2026 10:00, serial 1"));

        // Clicked on its serial, the next row is read from its title too; a date that does not
        // parse is read as it stands.
        QTreeView* list = shown.window.ListView1;
        // visualRect() is in viewport coordinates, so the click goes to the viewport and not to
        // the view. It hits column 0 of the second row, while the focus is expected in column 1.
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualRect(shown.window.itemList()->index(1, 0)).center());
        focused = shown.list()->focusChild();
        QCOMPARE(focused->tableCellInterface()->columnIndex(), 1);
        QCOMPARE(focused->text(QAccessible::Name), QStringLiteral("Apple pie"));
        QCOMPARE(focused->text(QAccessible::Description), QStringLiteral("sometime, serial 2"));
        // A move by key after the click must stay in the title's column as well.
        QTest::keyClick(list, Qt::Key_Up);
        QCOMPARE(shown.list()->focusChild()->tableCellInterface()->columnIndex(), 1);
    }

    void aNoticeReadsAsItsTextAndReason() {
        RecordingPlatform standIns;
        Form1 window(standIns.platform());
        window.itemList()->appendNotice(QStringLiteral("Feed Unavailable"), QStringLiteral("The host did not answer."));
        // The two accessibility roles are read straight from the model, so no shown window or
        // focus is needed. For a notice the description is the reason alone, with no date or
        // serial.
        const QModelIndex message = window.itemList()->index(0, 1);
        QCOMPARE(message.data(Qt::AccessibleTextRole).toString(), QStringLiteral("Feed Unavailable"));
        QCOMPARE(message.data(Qt::AccessibleDescriptionRole).toString(), QStringLiteral("The host did not answer."));
    }

    // Holders the window never shows, and the parts of the banner's name, stay out of the tree.
    void theTreeHoldsOnlyWhatIsShownOnce() {
        ShownWindow shown;
        const QList<QObject*> objects = objectsInTree(&shown.window);
        Form1& window = shown.window;
        // A viewport is a widget of its own, so List2's is looked for separately from List2.
        for (QWidget* leftOut :
             std::initializer_list<QWidget*>{window.List2, window.List2->viewport(), window.Label7, window.Label1,
                                             window.Label2, window.Label5, window.Label6})
            QVERIFY2(!objects.contains(leftOut), qPrintable(leftOut->objectName()));
        for (QWidget* kept : std::initializer_list<QWidget*>{window.ListView1, window.Label4, window.Label8,
                                                             window.Label3, window.Label9, window.Labelx})
            QVERIFY2(objects.contains(kept), qPrintable(kept->objectName()));
        QAccessibleInterface* root = QAccessible::queryAccessibleInterface(&window);
        // Index and child must agree in both directions. If a widget were left out of the child
        // list but still counted by indexOfChild(), a reader stepping between neighbours would
        // land on the wrong one.
        for (int i = 0; i < root->childCount(); ++i)
            QCOMPARE(root->indexOfChild(root->child(i)), i);
    }

    void theClickableLinesAreLinksDescribedByTheirAddress_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("spoken");
        // Used twice by the test: as the spoken description and as the one address the shell must
        // be asked to open.
        QTest::addColumn<QString>("address");

        QTest::newRow("contact line") << "Label3"
                                      << "editor@blog.example"
                                      << "mailto:editor@blog.example";
        QTest::newRow("site line") << "Label8"
                                   << "by blog.example"
                                   << "http://blog.example";
        // Label4 has to speak the whole name, since the labels that make up its parts are kept out
        // of the tree.
        QTest::newRow("banner, one name") << "Label4"
                                          << "Tovrin RSS 1.0" << settings::productPageAddress();
    }
    void theClickableLinesAreLinksDescribedByTheirAddress() {
        QFETCH(QString, name);
        QFETCH(QString, spoken);
        QFETCH(QString, address);
        ShownWindow shown;
        // findChild() needs both the object name and the ClickLabel type to match, so a renamed
        // label means a changed row in the table above.
        QAccessibleInterface* line = QAccessible::queryAccessibleInterface(shown.window.findChild<ClickLabel*>(name));
        QCOMPARE(line->role(), QAccessible::Link);
        QCOMPARE(line->text(QAccessible::Name), spoken);
        QCOMPARE(line->text(QAccessible::Description), address);
        QVERIFY(line->state().focusable);
        // A screen reader's press opens it as a click does.
        line->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
        // The whole list is compared, so a press that opened the address twice would fail too.
        QCOMPARE(shown.standIns.shell.opened, QStringList{address});
    }
};

QTEST_MAIN(WindowAccessibilityTest)
#include "tst_window_accessibility.moc"
