/*
 * Checks that the window's texts can be read under light, dark and high contrast palettes, with a
 * contrast of 4.5 to 1 as the least allowed. One test puts single colour pairs through
 * readableOn(); another paints the window under each palette, cuts out the places of its texts and
 * measures the pixels. The last two look at the fill of the status strip and at the contact line
 * when the palette changes under an open window. The palette belongs to the whole application, so
 * tests that change it save the old one first and put it back afterwards.
 */
#include "reader/item_list_model.h"
#include "reader/main_window.h"
#include "tests/support/recording_platform.h"
#include "window/click_label.h"
#include "window/contrast.h"
#include "window/list_line.h"

#include <QHeaderView>
#include <QLabel>
#include <QStyleFactory>
#include <QTreeView>
#include <QtTest>

#include <memory>

namespace {

QPalette lightPalette() {
    // The factory hands over ownership of the style, so the pointer deletes it here. The palette
    // is returned by value and does not need the style any longer.
    const std::unique_ptr<QStyle> fusion(QStyleFactory::create(QStringLiteral("Fusion")));
    return fusion->standardPalette();
}

// Light text on dark windows and a link colour meant for them.
QPalette darkPalette() {
    // This constructor derives a whole palette from one button colour; the calls below then set by
    // name the roles that matter here.
    QPalette dark(QColor(53, 53, 53));
    // Without a colour group, setColor() sets the role for active, inactive and disabled widgets
    // alike, so the result does not hang on the window's activation.
    for (const auto role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        dark.setColor(role, QColor(220, 220, 220));
    dark.setColor(QPalette::Base, QColor(35, 35, 35));
    dark.setColor(QPalette::AlternateBase, QColor(45, 45, 45));
    dark.setColor(QPalette::Button, QColor(60, 60, 60));
    dark.setColor(QPalette::Link, QColor(42, 130, 218));
    // An alpha of 128 is about half opaque, so the painted colour is a mixture: 220 over the base
    // of 35 comes out near 128, with less contrast than the plain text has.
    dark.setColor(QPalette::PlaceholderText, QColor(220, 220, 220, 128));
    return dark;
}

// White on black, the link in yellow.
QPalette highContrastPalette() {
    // The arguments are the button colour and then the window colour, so white is not the text
    // colour here. The loops below set each role by name, the button included.
    QPalette contrast(Qt::white, Qt::black);
    for (const auto role : {QPalette::Base, QPalette::Window, QPalette::Button, QPalette::AlternateBase})
        contrast.setColor(role, Qt::black);
    for (const auto role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText})
        contrast.setColor(role, Qt::white);
    contrast.setColor(QPalette::Link, Qt::yellow);
    contrast.setColor(QPalette::PlaceholderText, QColor(255, 255, 255, 160));
    return contrast;
}

// The contrast between the commonest colour of picture (its background) and the colour in it
// farthest from that in luminance (the core of the text's strokes).
double contrastOfText(const QImage& picture) {
    // Exact colours are counted. A plain fill gathers many pixels under one value, while the
    // smoothed edges of letters spread over many shades.
    QHash<QRgb, int> counts;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            ++counts[picture.pixel(x, y)];
    // If no pixel has the value 0, its count reads as 0 and the first entry replaces it; if some
    // do, it competes with its real count.
    QRgb background = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        if (it.value() > counts.value(background))
            background = it.key();
    // 1 is the contrast of a colour with itself, so a place without any text gives 1 and fails the
    // test. Shades at the edges of strokes lie nearer the background and lose to the core.
    double best = 1;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        best = std::max(best, contrastRatio(QColor(it.key()), QColor(background)));
    return best;
}

} // namespace

class WindowThemesTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void aColourThatDoesNotReadIsMovedUntilItDoes_data() {
        QTest::addColumn<QColor>("wanted");
        QTest::addColumn<QColor>("background");
        QTest::addColumn<bool>("kept");

        QTest::newRow("blue on white is kept") << QColor(0, 0, 255) << QColor(Qt::white) << true;
        QTest::newRow("blue on dark grey is lightened") << QColor(0, 0, 255) << QColor(53, 53, 53) << false;
        QTest::newRow("yellow on white is darkened") << QColor(Qt::yellow) << QColor(Qt::white) << false;
        // Equal colours start at a contrast of 1, with no lean towards lighter or darker to go by,
        // and still have to be moved apart.
        QTest::newRow("mid grey on mid grey") << QColor(119, 119, 119) << QColor(119, 119, 119) << false;
        QTest::newRow("white on black is kept") << QColor(Qt::white) << QColor(Qt::black) << true;
    }
    void aColourThatDoesNotReadIsMovedUntilItDoes() {
        QFETCH(QColor, wanted);
        QFETCH(QColor, background);
        QFETCH(bool, kept);
        // The result is held between two limits. It must reach 4.5, and a moved colour must stay
        // below 5.6, so jumping straight to the extreme fails: black on white would read well but
        // has a contrast of 21.
        const QColor shown = readableOn(wanted, background);
        QCOMPARE(shown == wanted, kept);
        QVERIFY2(contrastRatio(shown, background) >= 4.5, qPrintable(shown.name()));
        // No further from what was wanted than it takes.
        if (!kept)
            QVERIFY(contrastRatio(shown, background) < 5.6);
    }

    // Painted offscreen and measured on the picture: each text against the background it stands on.
    void everyTextReadsInLightDarkAndHighContrastThemes_data() {
        QTest::addColumn<QPalette>("palette");
        QTest::newRow("light") << lightPalette();
        QTest::newRow("dark") << darkPalette();
        QTest::newRow("high contrast") << highContrastPalette();
    }
    void everyTextReadsInLightDarkAndHighContrastThemes() {
        QFETCH(QPalette, palette);
        const QPalette before = QApplication::palette();
        QApplication::setPalette(palette);
        {
            // The inner block destroys the window before the old palette is put back below it.
            RecordingPlatform stand_ins;
            Form1 window(stand_ins.platform());
            FeedRows rows;
            rows.append({1, "Mango harvest", "Mon, 14 Dec 2026 10:00:00 GMT", "http://a.example/1"});
            window.itemList()->appendRows(rows);
            // The labels are given texts so that there are strokes to measure; an empty one would
            // come out at 1.
            window.Labelx->setText(QStringLiteral("Sun, 06 Nov 1994 08:49"));
            window.Label8->setText(QStringLiteral("by blog.example"));
            window.findChild<ListLine*>()->say(QStringLiteral("Reading blog.example/feed.xml"));
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));

            // Each entry pairs a name for the failure message with a rectangle in the window's
            // coordinates. The labels' geometry serves as it is, while the header, the cells and
            // the list line are first shifted by their origin in the window.
            QList<QPair<QString, QRect>> texts;
            for (const QWidget* label :
                 std::initializer_list<const QWidget*>{window.Label4, window.Label5, window.Label6, window.Label8,
                                                       window.Label9, window.Labelx, window.Label3})
                texts.append({label->objectName(), label->geometry()});
            const QTreeView* list = window.ListView1;
            const QHeaderView* header = list->header();
            const QPoint headerAt = header->mapTo(&window, QPoint());
            // The inset of 2 pixels on each side keeps the section's borders out of the
            // measurement, where a line could pass for text. A section of 100 by 20 is measured as
            // 96 by 16.
            for (int column = 0; column < 3; ++column)
                texts.append({QStringLiteral("header %1").arg(column),
                              QRect(headerAt.x() + header->sectionViewportPosition(column), headerAt.y(),
                                    header->sectionSize(column), header->height())
                                  .adjusted(2, 2, -2, -2)});
            // Cells and the list line are placed relative to the viewport, which does not start at
            // the window's corner.
            const QPoint viewportAt = list->viewport()->mapTo(&window, QPoint());
            for (int column = 0; column < 3; ++column)
                texts.append({QStringLiteral("cell %1").arg(column),
                              list->visualRect(window.itemList()->index(0, column)).translated(viewportAt)});
            const QWidget* line = window.findChild<ListLine*>();
            texts.append({QStringLiteral("list line"), line->geometry().translated(viewportAt)});

            // All the places are cut from this one picture. They are used as pixel positions in
            // it, which holds at a device pixel ratio of 1.
            const QImage picture = window.grab().toImage();
            for (const auto& [name, place] : texts) {
                const double ratio = contrastOfText(picture.copy(place));
                QVERIFY2(ratio >= 4.5, qPrintable(QStringLiteral("%1: %2:1").arg(name).arg(ratio)));
            }
        }
        QApplication::setPalette(before);
    }

    // The status strip is the window's own: in a dark theme it is dark like the list, not white.
    void theStatusStripTakesTheThemesColours() {
        const QPalette before = QApplication::palette();
        QApplication::setPalette(darkPalette());
        {
            RecordingPlatform stand_ins;
            Form1 window(stand_ins.platform());
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
            const QImage picture = window.grab(window.Label2->geometry()).toImage();
            // The pixel in the middle stands for the strip's fill, and 35, 35, 35 is the Base
            // colour set in darkPalette().
            QCOMPARE(picture.pixelColor(picture.width() / 2, picture.height() / 2), QColor(35, 35, 35));
        }
        QApplication::setPalette(before);
    }

    // A theme changed while the program runs brings a contact line that reads on its new colours.
    void theContactLineFollowsAChangeOfTheme() {
        const QPalette before = QApplication::palette();
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        // Palette and role are asked for anew at each call, which the retrying checks below need
        // in order to see the change arrive.
        const auto colour = [&window] { return window.Label3->palette().color(window.Label3->foregroundRole()); };
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Plain blue is expected under the palette the test starts with, so that palette has to be
        // one on which blue reads.
        QCOMPARE(colour(), QColor(0, 0, 255));
        QApplication::setPalette(darkPalette());
        // The background is again the Base colour of darkPalette(). The change may reach the label
        // through the event loop, so the check is repeated until it holds or time runs out.
        QTRY_VERIFY(contrastRatio(colour(), QColor(35, 35, 35)) >= 4.5);
        QApplication::setPalette(before);
        // The exact first blue must come back, so the colour has to be worked out from the wanted
        // one at each change and not from the one shown last.
        QTRY_COMPARE(colour(), QColor(0, 0, 255));
    }
};

QTEST_MAIN(WindowThemesTest)
#include "tst_window_themes.moc"
