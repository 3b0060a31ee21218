#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "common/settings.h"
#include "tests/support/loopback_server.h"
#include "tests/support/recording_platform.h"
#include "window/cut_off_text_tooltips.h"

#include <QAccessible>
#include <QRegularExpression>
#include <QHeaderView>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QStyleOptionHeader>
#include <QTimer>
#include <QTreeView>
#include <QtTest>

namespace {

// Finds a control anywhere below the window by its object name, and by its type when one is given.
// A missing or wrongly typed control ends the whole run with its name, so callers use the result
// without checking for null.
template <typename Control = QWidget> Control* control(const Form1& window, const QString& name) {
    auto* found = window.findChild<Control*>(name);
    if (!found)
        qFatal("no control named %s", qPrintable(name));
    return found;
}

// The palette colour a label paints its text with.
QColor textColour(const QLabel* label) {
    // A label can be set to paint with another palette role than the usual one, so its role is
    // asked for first.
    return label->palette().color(label->foregroundRole());
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

    // The start-up sequence fetches the record's feed address, which can hold no port. libcurl's
    // proxy setting sends those fetches to the loopback server, so nothing leaves the machine and
    // the test sees what was asked for.
    LoopbackServer server_;

    QList<QByteArray> fetchedTargets() {
        QList<QByteArray> targets;
        for (const LoopbackRequest& request : server_.requests())
            targets << request.target;
        return targets;
    }

private Q_SLOTS:
    void initTestCase() {
        QVERIFY(server_.start());
        // libcurl reads this variable in lower case only. It must be set before a window fetches
        // anything, and an inherited no_proxy could exempt a host, whose fetch would then go past
        // the server.
        qputenv("http_proxy", server_.url(QString()).toLatin1());
        qunsetenv("no_proxy");
        qunsetenv("NO_PROXY");
    }
    // Runs before each test function and each data row, so that fetchedTargets shows only the
    // requests of the current one.
    void init() { server_.reset(); }

    // Its first size is the smallest it takes; it grows to any size and maximises.
    void windowStartsAtItsDesignedSizeAndCanBeMaximised() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());

        QCOMPARE(window.size(), QSize(457, 327));
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrin Tovrin 1.0"));
        QVERIFY(window.windowFlags() & Qt::WindowMinimizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(window.windowFlags() & Qt::WindowCloseButtonHint);
        QVERIFY(window.autoFillBackground());
        QVERIFY(window.windowIcon().availableSizes().contains(QSize(16, 16)));
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Checked again once shown, since showing a window can still change its size.
        QCOMPARE(window.size(), QSize(457, 327));
        QCOMPARE(window.minimumSize(), QSize(457, 327));
        // QWIDGETSIZE_MAX is Qt's value for a widget with no upper limit.
        QCOMPARE(window.maximumSize(), QSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX));
    }

    // At 900 x 600 the banner and the status strip run across, the strip stays at the bottom, the
    // list takes the rest and its "Message" column the new width.
    void controlsFollowTheWindowsSize_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");

        // From 457 x 327 the window grows by 443 across and 273 down. The list goes from 257 to
        // 257 + 273 = 530 high, the strip moves from 304 to 577, and Label8 widens from 241 to
        // 684, while the banner's words keep their places.
        QTest::newRow("banner") << "Label1" << QRect(0, 0, 900, 49);
        QTest::newRow("banner name") << "Label4" << QRect(8, 8, 97, 33);
        QTest::newRow("banner version") << "Label6" << QRect(152, 8, 137, 33);
        QTest::newRow("site line") << "Label8" << QRect(212, 19, 684, 17);
        QTest::newRow("item list") << "ListView1" << QRect(0, 48, 900, 530);
        QTest::newRow("status strip") << "Label2" << QRect(0, 577, 900, 22);
        QTest::newRow("status caption") << "Label9" << QRect(8, 580, 41, 17);
        QTest::newRow("stamp") << "Labelx" << QRect(56, 580, 153, 17);
        QTest::newRow("contact line, its text at the right") << "Label3" << QRect(216, 580, 674, 13);
    }
    void controlsFollowTheWindowsSize() {
        QFETCH(QString, name);
        QFETCH(QRect, place);

        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QTreeView* list = window.ListView1;
        // Taken before the resize, because the check is on the gain: the window becomes 443 wider,
        // and the message column must take all of it.
        const int message = list->columnWidth(1);
        window.resize(900, 600);
        QTRY_COMPARE(control(window, name)->geometry(), place);
        QTRY_COMPARE(list->columnWidth(1), message + 443);
        // The three columns fill the viewport exactly, so there is neither a gap nor a need to
        // scroll sideways.
        QCOMPARE(list->columnWidth(0) + list->columnWidth(1) + list->columnWidth(2), list->viewport()->width());
    }

    void controlsSitAtTheirDesignedPlaces_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QRect>("place");

        QTest::newRow("Label1") << "Label1" << QRect(0, 0, 457, 49);
        QTest::newRow("Label4") << "Label4" << QRect(8, 8, 97, 33);
        QTest::newRow("Label5") << "Label5" << QRect(104, 8, 129, 33);
        QTest::newRow("Label6") << "Label6" << QRect(152, 8, 137, 33);
        QTest::newRow("Label8") << "Label8" << QRect(212, 19, 241, 17);
        QTest::newRow("Label7") << "Label7" << QRect(400, 40, 49, 25);
        QTest::newRow("ListView1") << "ListView1" << QRect(0, 48, 457, 257);
        QTest::newRow("Label2") << "Label2" << QRect(0, 304, 457, 22);
        QTest::newRow("Label9") << "Label9" << QRect(8, 307, 41, 17);
        QTest::newRow("Labelx") << "Labelx" << QRect(56, 307, 153, 17);
        QTest::newRow("Label3") << "Label3" << QRect(216, 307, 231, 13);
    }
    void controlsSitAtTheirDesignedPlaces() {
        QFETCH(QString, name);
        QFETCH(QRect, place);

        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        // The window is not shown here, so the places must already be set by its constructor.
        QCOMPARE(control(window, name)->geometry(), place);
    }

    // The link list holds the rows' links and nothing the user meets: no widget of the window, it
    // cannot take the focus or show, and screen readers never see it.
    void theLinkListIsNoPartOfTheWindow() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(window.List2);
        // Without a parent the list is not among the window's children, so control() could not
        // find it either; the tests reach it through the member.
        QVERIFY(!window.List2->parent());
        QVERIFY(!window.List2->isVisible());
        QVERIFY(!window.findChild<QListWidget*>());
    }

    // A screen reader reads the banner's three words as one name, and none of them alone.
    void theBannerReadsAsOneName() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        window.show();
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(control(window, QStringLiteral("Label4")));
        QVERIFY(read);
        QCOMPARE(read->text(QAccessible::Name), QStringLiteral("Tovrin RSS 1.0"));
        QAccessibleInterface* whole = QAccessible::queryAccessibleInterface(&window);
        QStringList names;
        // Walks the window's direct accessible children. The pattern is anchored at both ends, so
        // it picks out names equal to one word or to the whole; a single match shows that Label5
        // and Label6 give no name of their own.
        for (int child = 0; child < whole->childCount(); ++child)
            names << whole->child(child)->text(QAccessible::Name);
        QCOMPARE(names.filter(QRegularExpression(QStringLiteral("^(Tovrin|RSS|1\\.0|Tovrin RSS 1\\.0)$"))),
                 QStringList{QStringLiteral("Tovrin RSS 1.0")});
    }

    void labelsCarryTheirDesignTimeTextsAndColours_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QColor>("text");
        QTest::addColumn<bool>("handPointer");
        QTest::addColumn<bool>("visible");

        const QColor white(Qt::white);
        // The theme's text colour, black in the light palette the tests run with.
        const QColor systemText(Qt::black);
        QTest::newRow("banner name") << "Label4"
                                     << "Tovrin" << white << true << true;
        QTest::newRow("banner RSS") << "Label5"
                                    << "RSS" << QColor(255, 192, 128) << true << true;
        QTest::newRow("banner version") << "Label6"
                                        << "1.0" << white << false << true;
        QTest::newRow("site line") << "Label8"
                                   << "" << white << true << true;
        // Hidden from the user: the label holds the feed address that the listing starts from.
        QTest::newRow("feed address holder") << "Label7"
                                             << "Label7" << systemText << false << false;
        QTest::newRow("status strip") << "Label2"
                                      << "" << systemText << false << true;
        QTest::newRow("status caption") << "Label9"
                                        << "Update :" << systemText << false << true;
        // This control starts with the text "Label9", while the control named Label9 holds the
        // caption "Update :".
        QTest::newRow("stamp") << "Labelx"
                               << "Label9" << systemText << false << true;
        QTest::newRow("contact line") << "Label3" << settings::supportAddress() << QColor(0, 0, 255) << true << true;
    }
    void labelsCarryTheirDesignTimeTextsAndColours() {
        QFETCH(QString, name);
        QFETCH(QString, caption);
        QFETCH(QColor, text);
        QFETCH(bool, handPointer);
        QFETCH(bool, visible);

        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        // A child of a hidden window reports isVisible() as false, so the window is shown before
        // that column can be checked.
        window.show();
        const auto* label = control<QLabel>(window, name);
        QCOMPARE(label->text(), caption);
        QCOMPARE(textColour(label), text);
        // A cursor made from a picture reports Qt::BitmapCursor, while the standard shapes report
        // values of their own.
        QCOMPARE(label->cursor().shape() == Qt::BitmapCursor, handPointer);
        QCOMPARE(label->isVisible(), visible);
        // The stamp and the record's fields come from outside: markup in them is shown, not obeyed.
        QCOMPARE(label->textFormat(), Qt::PlainText);
    }

    void bannerTextIsPaintedInItsColourOnBlack_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QColor>("text");

        QTest::newRow("Tovrin") << "Label4" << QColor(Qt::white);
        QTest::newRow("RSS") << "Label5" << QColor(255, 192, 128);
        QTest::newRow("1.0") << "Label6" << QColor(Qt::white);
    }
    void bannerTextIsPaintedInItsColourOnBlack() {
        QFETCH(QString, name);
        QFETCH(QColor, text);

        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        const QImage picture = window.grab().toImage();
        const QRect label = control(window, name)->geometry();

        // The label's corner lies outside its letters, so the pixel there gives the background.
        QCOMPARE(picture.pixelColor(label.topLeft()), QColor(Qt::black));
        bool textPainted = false;
        // The edges of letters can be blended with the background, so one pixel of the exact
        // colour is enough; both loops stop at the first.
        for (int x = label.left(); x <= label.right() && !textPainted; ++x)
            for (int y = label.top(); y <= label.bottom() && !textPainted; ++y)
                textPainted = picture.pixelColor(x, y) == text;
        QVERIFY(textPainted);
        // The window itself is white where no control covers it, in the light palette.
        QCOMPARE(picture.pixelColor(228, 326), QColor(Qt::white));
    }

    void bannerAndSiteLineUseTheirFonts_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("family");
        QTest::addColumn<qreal>("pointSize");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("italic");

        QTest::newRow("Label4") << "Label4"
                                << "Trebuchet MS" << 18.0 << true << false;
        QTest::newRow("Label5") << "Label5"
                                << "Trebuchet MS" << 18.0 << true << false;
        QTest::newRow("Label6") << "Label6"
                                << "Trebuchet MS" << 18.0 << true << false;
        QTest::newRow("Label8") << "Label8"
                                << "Verdana" << 9.75 << false << true;
    }
    void bannerAndSiteLineUseTheirFonts() {
        QFETCH(QString, name);
        QFETCH(QString, family);
        QFETCH(qreal, pointSize);
        QFETCH(bool, bold);
        QFETCH(bool, italic);

        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        const QFont font = control(window, name)->font();
        // QFont returns the family that was asked for, not the one substituted for it, so this
        // holds on machines without these fonts.
        QCOMPARE(font.family(), family);
        QCOMPARE(font.pointSizeF(), pointSize);
        QCOMPARE(font.bold(), bold);
        QCOMPARE(font.italic(), italic);
    }

    // Fonts substituted for the designer's are narrowed; the captions must still fit their labels.
    void captionsFitTheirLabels_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("caption");

        QTest::newRow("banner name") << "Label4"
                                     << "Tovrin";
        QTest::newRow("banner RSS, before the version starts") << "Label5"
                                                               << "RSS";
        QTest::newRow("status caption") << "Label9"
                                        << "Update :";
        QTest::newRow("stamp") << "Labelx"
                               << "Tue, 15 Dec 2026 10:00";
        QTest::newRow("site line") << "Label8"
                                   << "by blog.example";
    }
    void captionsFitTheirLabels() {
        QFETCH(QString, name);
        QFETCH(QString, caption);

        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        const QWidget* label = control(window, name);
        int room = label->width();
        // Label5 is 129 wide, but Label6 begins at 152, so the caption has only 152 - 104 = 48
        // pixels before it meets the version.
        if (name == QLatin1String("Label5"))
            room = control(window, QStringLiteral("Label6"))->x() - label->x();
        // The caption is measured with the metrics of the label's own font, and a failure prints
        // that font.
        QVERIFY2(label->fontMetrics().horizontalAdvance(caption) <= room, qPrintable(label->font().toString()));
    }

    void customPointerIsTheHandWithItsFingertipAtTheHotSpot() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        const QCursor pointer = control(window, QStringLiteral("Label3"))->cursor();

        QCOMPARE(pointer.hotSpot(), QPoint(12, 1));
        const QImage picture = pointer.pixmap().toImage();
        QCOMPARE(picture.size(), QSize(32, 32));
        QVERIFY(picture.pixelColor(12, 1).alpha() == 255);
        // Row 0 is transparent throughout, so the opaque hot spot in row 1 lies at the very top of
        // the hand, where the fingertip is.
        for (int x = 0; x < 32; ++x)
            QCOMPARE(picture.pixelColor(x, 0).alpha(), 0);
    }

    void itemListHasThreeColumnsAtTheirWidths() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        const auto* list = control<QTreeView>(window, QStringLiteral("ListView1"));

        const QStringList titles{"Serial", "Message", "Date"};
        QCOMPARE(list->model()->columnCount(), 3);
        for (int column = 0; column < 3; ++column)
            QCOMPARE(list->model()->headerData(column, Qt::Horizontal).toString(), titles.at(column));
        // "Serial" is as wide as its caption and the sort mark beside it need.
        QVERIFY(list->columnWidth(0) >= 46);
        QCOMPARE(list->columnWidth(1), 242);
        QCOMPARE(list->columnWidth(2), 166);
        // A header ignores clicks unless its sections are clickable.
        QVERIFY(list->header()->sectionsClickable());
    }

    // With a larger desktop font the columns widen where the design is too narrow: the captions
    // show whole beside the sort mark, and so do five-digit serials and the widest dates.
    void captionsSerialsAndDatesShowWholeInLargerFonts_data() {
        QTest::addColumn<qreal>("pointSize");
        QTest::newRow("9 pt") << 9.0;
        QTest::newRow("13 pt") << 13.0;
        QTest::newRow("18 pt") << 18.0;
    }
    void captionsSerialsAndDatesShowWholeInLargerFonts() {
        QFETCH(qreal, pointSize);
        const QFont before = QApplication::font();
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPointSizeF(pointSize);
        // Set before the window is built, so that its columns are measured in this font from the
        // start.
        QApplication::setFont(font);
        {
            // The inner scope destroys the window before the application font goes back to what it
            // was.
            RecordingPlatform stand_ins;
            Form1 window(stand_ins.platform());
            FeedRows rows;
            rows.append({12345, "A title", "Mon, 28 Dec 2026 22:58:58 GMT", "http://a.example/1"});
            window.itemList()->appendRows(rows);
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            window.ListView1_ColumnClick(1);

            const QHeaderView* header = window.ListView1->header();
            for (int column = 0; column < 3; ++column) {
                // Rebuilds the style option for one header section, to learn how much room is left
                // for the caption once the style has taken its margins and the sort mark.
                QStyleOptionHeader option;
                option.initFrom(header);
                option.rect =
                    QRect(header->sectionViewportPosition(column), 0, header->sectionSize(column), header->height());
                // Each column is measured with the mark, whichever one the click above has put it
                // on.
                option.sortIndicator = QStyleOptionHeader::SortDown;
                const QRect label = header->style()->subElementRect(QStyle::SE_HeaderLabel, &option, header);
                const QString caption = window.itemList()->headerData(column, Qt::Horizontal).toString();
                // elidedText returns its input unchanged only when it fits the width, so equality
                // means that nothing is cut.
                QCOMPARE(header->fontMetrics().elidedText(caption, Qt::ElideRight, label.width()), caption);
            }
            const auto* cells = qobject_cast<const CutOffTextTooltips*>(window.ListView1->itemDelegate());
            // The message column is left out: its titles may be cut off, and the delegate's
            // tooltip then shows them whole.
            for (const int column : {0, 2}) {
                const QModelIndex cell = window.itemList()->index(0, column);
                QStyleOptionViewItem option;
                option.initFrom(window.ListView1);
                option.widget = window.ListView1;
                option.rect = window.ListView1->visualRect(cell);
                QVERIFY2(!cells->isCutOff(option, cell), qPrintable(cell.data().toString()));
            }
        }
        QApplication::setFont(before);
    }

    void startUpSwitchesOnFullRowSelection() {
        RecordingPlatform stand_ins;
        // There is no record at this path, so Form_Load runs without branding, and the rows
        // clicked below are the test's own.
        Form1 window(stand_ins.platform(QStringLiteral(":/CUSTOM/none")));
        window.Form_Load();
        FeedRows rows;
        rows.append({1, "First", "Mon, 14 Dec 2026", "http://a.example/1"});
        rows.append({2, "Second", "Tue, 15 Dec 2026", "http://a.example/2"});
        window.itemList()->appendRows(rows);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        auto* list = control<QTreeView>(window, QStringLiteral("ListView1"));
        // The click lands in the last column. Without full row selection it could not select the
        // whole row; the three selected indexes are the row's three columns.
        const QRect dateCell = list->visualRect(list->model()->index(1, 2));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, dateCell.center());
        const QModelIndexList selected = list->selectionModel()->selectedIndexes();
        QCOMPARE(selected.size(), 3);
        for (const QModelIndex& index : selected)
            QCOMPARE(index.row(), 1);
    }

    void timerTicksEveryNineSecondsFromCreation() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        // Form_Load is not called, so the timer must have been started by the constructor.
        const auto* timer = window.findChild<QTimer*>(QStringLiteral("Timer1"));
        QVERIFY(timer);
        QCOMPARE(timer->interval(), 9000);
        QVERIFY(timer->isActive());
    }

    void windowIsCentredOnTheScreenWhenFirstShown() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        // frameGeometry includes the title bar and borders. Halving odd sizes rounds, so the
        // horizontal and vertical offsets together may come to 2 pixels.
        const QPoint offCentre = window.frameGeometry().center() - window.screen()->availableGeometry().center();
        QVERIFY2(offCentre.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("%1,%2").arg(offCentre.x()).arg(offCentre.y())));
    }

    void startUpFillsTheWindowFromTheBrandingRecord() {
        // The route names only a path, though the request arrives through the proxy with the whole
        // address. It must be set before Form_Load, which has listed the feed by the time it
        // returns.
        server_.setRoute(QStringLiteral("/feed.xml"),
                         {.body = "<rss><channel><item><title>One</title><link>http://blog.example/1</link>"
                                  "<pubDate>Tue, 15 Dec 2026 10:00:00 GMT</pubDate></item></channel></rss>"});
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        window.Form_Load();

        QCOMPARE(window.windowTitle(), QStringLiteral("The Example Blog"));
        QCOMPARE(control<QLabel>(window, QStringLiteral("Label3"))->text(), QStringLiteral("editor@blog.example"));
        QCOMPARE(control<QLabel>(window, QStringLiteral("Label7"))->text(), QStringLiteral("blog.example/feed.xml"));
        QCOMPARE(control<QLabel>(window, QStringLiteral("Label8"))->text(), QStringLiteral("by blog.example"));
        // Looks for the address among the requests instead of comparing the whole list, so other
        // fetches at start-up do not fail the test.
        QVERIFY(fetchedTargets().contains("http://blog.example/feed.xml"));
        QCOMPARE(window.itemList()->rowCount(), 1);
        QCOMPARE(window.itemList()->rowAt(0).title, QStringLiteral("One"));
    }

    // The design-time "Label7" then serves as the feed address, which gives no feed.
    void startUpWithAMissingRecordKeepsTheDesignTimeTexts() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(QStringLiteral(":/CUSTOM/none")));
        window.Form_Load();

        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrin Tovrin 1.0"));
        // The contact line is expected to be empty, while the title and the feed address holder
        // keep the texts they were built with.
        QCOMPARE(control<QLabel>(window, QStringLiteral("Label3"))->text(), QString());
        QCOMPARE(control<QLabel>(window, QStringLiteral("Label7"))->text(), QStringLiteral("Label7"));
        QCOMPARE(control<QLabel>(window, QStringLiteral("Label8"))->text(), QString());
        // The bare word becomes the host of an address. The proxy receives the request, so the
        // test needs no such host to exist.
        QVERIFY(fetchedTargets().contains("http://Label7/"));
        QCOMPARE(window.itemList()->rowCount(), 1);
        // The failed listing is a single row with its message in the first column; the check after
        // it makes sure that no message box appears as well.
        QCOMPARE(window.itemList()->index(0, 0).data().toString(), QStringLiteral("Feed Unavailable"));
        QVERIFY(stand_ins.messages.shown.isEmpty());
    }
};

// Creates a QApplication before the tests run, which widgets cannot do without.
QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
