#include "accounts/accounts_dialog.h"
#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "common/settings.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// One call of arg() fills all three places marked %1. The day is written as 0%1, so the number
// must stay between 1 and 9: 3 gives 03 Jan, while 10 would give 010.
QByteArray item(int number) {
    return QStringLiteral("<item><title>Item %1</title><link>http://blog.example/%1</link>"
                          "<pubDate>Mon, 0%1 Jan 2024 10:00:00 GMT</pubDate></item>")
        .arg(number)
        .toUtf8();
}

const QByteArray threeItems = "<?xml version=\"1.0\"?><rss version=\"2.0\"><channel><title>Blog</title>"
                              "<link>http://blog.example/</link><description>A blog</description>" +
                              item(1) + item(2) + item(3) + "</channel></rss>";

// A notice row keeps its heading in the serial field, so a failed fetch shows here as "Feed
// Unavailable" in place of a number.
QStringList serials(const ItemListModel* rows) {
    QStringList serials;
    for (int row = 0; row < rows->rowCount(); ++row)
        serials << rows->rowAt(row).serial;
    return serials;
}

// Searches the top-level widgets by type, so the test needs no pointer to the dialog. A dialog
// that exists but is hidden does not count.
bool dialogShown() {
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<Form2*>(widget) && widget->isVisible())
            return true;
    return false;
}

// A main window on the stand-ins, its accounts list in a temporary folder, listing feedAddress.
struct Operations {
    explicit Operations(const QString& feedAddress) {
        Platform platform = stand_ins.platform();
        // Set before the window is built from the platform, so that the window works with the
        // temporary folder from the start.
        platform.programFolder = folder.path();
        window = std::make_unique<Form1>(platform);
        // Label7 holds the address that a refresh or an append fetches, so it has to be filled
        // before either is called.
        window->Label7->setText(feedAddress);
    }
    // Shortcuts are matched only in an active window, so a test that presses keys must wait for
    // the activation to arrive.
    void showActive() {
        window->show();
        window->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(window.get()));
    }

    QTemporaryDir folder;
    RecordingPlatform stand_ins;
    std::unique_ptr<Form1> window;
};

// Nothing listens on port 1 of the loopback interface: the fetch is refused at once.
const QString noServer = QStringLiteral("127.0.0.1:1/feed.xml");

} // namespace

class WindowOperationsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Each doubled backslash in the table is one character of the path. Only a backslash at the
    // end counts: "/usr/" has five characters and becomes six, and an empty text becomes a single
    // backslash.
    void ensureTrailingBackslash_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("expected");
        QTest::newRow("folder without one") << "C:\\Program Files"
                                            << "C:\\Program Files\\";
        QTest::newRow("folder with one") << "C:\\Program Files\\"
                                         << "C:\\Program Files\\";
        QTest::newRow("empty text") << ""
                                    << "\\";
        QTest::newRow("a slash is not a backslash") << "/usr/"
                                                    << "/usr/\\";
    }
    void ensureTrailingBackslash() {
        QFETCH(QString, path);
        QFETCH(QString, expected);
        QCOMPARE(Form1::EnsureTrailingBackslash(path), expected);
    }

    void refreshListsTheFeedAndAppendAddsItAgainBelow() {
        LoopbackServer server;
        QVERIFY(server.start());
        server.setRoute(QStringLiteral("/feed.xml"), {200, threeItems});
        Operations operations(server.hostAndPath(QStringLiteral("/feed.xml")));
        operations.window->show();

        operations.window->RefreshFeed();
        QCOMPARE(serials(operations.window->itemList()), (QStringList{"1", "2", "3"}));
        QCOMPARE(operations.window->windowTitle(), QStringLiteral("Pellow (3 messages in all)"));

        operations.window->AppendFeed();
        // The serials of the added rows start again at 1, so after an append a serial no longer
        // picks out one row.
        QCOMPARE(serials(operations.window->itemList()), (QStringList{"1", "2", "3", "1", "2", "3"}));
        QCOMPARE(operations.window->windowTitle(), QStringLiteral("Pellow (6 messages in all)"));

        // Each row opens its own link, the appended ones included.
        QTreeView* list = operations.window->ListView1;
        // Index 4 is the fifth row, the second item of the appended copy, so its link ends in 2.
        // Taking the row's number for the item's number would ask for a fifth item, which the feed
        // does not have.
        const QRect fifthRow = list->visualRect(list->model()->index(4, 1));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, fifthRow.center());
        QCOMPARE(operations.stand_ins.shell.opened, QStringList{"http://blog.example/2"});
    }

    void refreshWithoutAServerShowsFeedUnavailable() {
        Operations operations(noServer);
        // The notice is already in the list when this call returns, so the checks can follow
        // without waiting.
        operations.window->RefreshFeed();
        QCOMPARE(serials(operations.window->itemList()), QStringList{"Feed Unavailable"});
        QCOMPARE(operations.window->List2->count(), 0);
        // The notice counts as a message in the title, though no item was fetched.
        QCOMPARE(operations.window->windowTitle(), QStringLiteral("Pellow (1 messages in all)"));
    }

    void openSiblingSiteOpensTheSettingAsItStands() {
        Operations operations(noServer);
        operations.window->OpenSiblingSite();
        QCOMPARE(operations.stand_ins.shell.opened, QStringList{settings::siblingSiteAddress()});
    }

    void shortcutsReachTheirOperations_data() {
        QTest::addColumn<QKeyCombination>("key");
        // The word chooses the check at the end of the test. A new row needs a branch there, since
        // a word without one is checked by nothing.
        QTest::addColumn<QString>("operation");
        QTest::newRow("F5 refreshes") << QKeyCombination(Qt::Key_F5) << "refresh";
        QTest::newRow("Shift+F5 appends") << QKeyCombination(Qt::SHIFT | Qt::Key_F5) << "append";
        QTest::newRow("Ctrl+L shows the accounts") << QKeyCombination(Qt::CTRL | Qt::Key_L) << "accounts";
        QTest::newRow("Ctrl+M minimises") << QKeyCombination(Qt::CTRL | Qt::Key_M) << "minimise";
        QTest::newRow("Ctrl+Q quits") << QKeyCombination(Qt::CTRL | Qt::Key_Q) << "quit";
    }
    void shortcutsReachTheirOperations() {
        QFETCH(QKeyCombination, key);
        QFETCH(QString, operation);
        Operations operations(noServer);
        operations.showActive();
        // One row before the key: a refresh leaves one row, an append two.
        operations.window->RefreshFeed();
        // With the title emptied, any title found after the key was written by the key's operation
        // and not by the refresh above.
        operations.window->setWindowTitle(QString());
        operations.window->ListView1->setFocus();

        QTest::keyClick(operations.window.get(), key.key(), key.keyboardModifiers());
        const QString title = operations.window->windowTitle();
        // Minimising and quitting both hide the window, and the tray tells them apart: shown after
        // the first, not shown after the second. Only minimising is given time to take effect.
        if (operation == "refresh")
            QCOMPARE(title, QStringLiteral("Pellow (1 messages in all)"));
        else if (operation == "append")
            QCOMPARE(title, QStringLiteral("Pellow (2 messages in all)"));
        else if (operation == "accounts")
            QVERIFY(dialogShown());
        else if (operation == "minimise")
            QTRY_VERIFY(!operations.window->isVisible() && operations.stand_ins.tray.shown);
        else if (operation == "quit")
            QVERIFY(!operations.window->isVisible() && !operations.stand_ins.tray.shown);
    }

    void aRightClickAnywhereOffersTheOperations_data() {
        // These are object names, by which the test finds the widget to click on.
        QTest::addColumn<QString>("place");
        QTest::newRow("item list") << "ListView1";
        QTest::newRow("banner") << "Label4";
        QTest::newRow("contact line") << "Label3";
        QTest::newRow("status strip") << "Labelx";
    }
    void aRightClickAnywhereOffersTheOperations() {
        QFETCH(QString, place);
        Operations operations(noServer);
        operations.showActive();
        QStringList offered;
        // Queued before the click because it has to run while the menu is open: the timer fires as
        // events are processed during the click, and the function closes the menu so that the test
        // can go on.
        QTimer::singleShot(0, [&] {
            auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            // With no popup open the list of offers stays empty, and the comparison after the
            // click fails.
            if (!menu)
                return;
            // The entry is only remembered in the loop and clicked afterwards, so every text is
            // gathered while the menu is still open.
            QAction* siblingSite = nullptr;
            for (QAction* action : menu->actions()) {
                // An entry without a shortcut ends in the tab, which is why "Pellow site" is
                // expected with one.
                offered << action->text() + QLatin1Char('\t') + action->shortcut().toString();
                if (action->text() == QStringLiteral("Pellow site"))
                    siblingSite = action;
            }
            if (siblingSite)
                QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(siblingSite).center());
            menu->close();
        });

        auto* target = operations.window->findChild<QWidget*>(place);
        QVERIFY(target);
        // The click goes to the native window and not to the target, so the point must be in the
        // window's coordinates. Qt then finds the widget below it, as it does for a real mouse.
        const QPoint inTarget = target->mapTo(operations.window.get(), target->rect().center());
        QTest::mouseClick(operations.window->windowHandle(), Qt::RightButton, {}, inTarget);
        QCOMPARE(offered, (QStringList{"Refresh\tF5", "Append\tShift+F5", "Accounts\u2026\tCtrl+L", "Pellow site\t",
                                       "Minimise\tCtrl+M", "Quit\tCtrl+Q"}));
        // Shows that the entry also works when clicked at its place in the menu.
        QCOMPARE(operations.stand_ins.shell.opened, QStringList{settings::siblingSiteAddress()});
    }
};

QTEST_MAIN(WindowOperationsTest)
#include "tst_window_operations.moc"
