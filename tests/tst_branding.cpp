/*
 * Writes a colon-separated record to a temporary file, has a Form1 read it through
 * readBrandingRecord(), and compares the window title and three labels with the expected text. The
 * window gets the file's path through the platform object that RecordingPlatform supplies. Each
 * case builds a new window, so no text carries over from one record to the next.
 */
#include "reader/main_window.h"
#include "common/settings.h"
#include "tests/support/recording_platform.h"

#include <QFile>
#include <QLabel>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The caption and the Label7 text that remain when the record does not reach those fields.
const QString kDesignTimeCaption = QStringLiteral("Kestrin Tovrin 1.0");
const QString kDesignTimeFeedAddress = QStringLiteral("Label7");

// Looks the label up by object name, so renaming a label in the window breaks this: findChild()
// returns null for an unknown name and the result is used unchecked.
QString labelText(const Form1& window, const char* name) {
    return window.findChild<QLabel*>(QString::fromLatin1(name))->text();
}

} // namespace

class BrandingTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // The fields are, in order, contact line, caption, feed address and site; the site is shown
    // with "by " in front.
    void theRecordFillsTheControlsItsFieldsReach_data() {
        QTest::addColumn<bool>("recordExists");
        QTest::addColumn<QByteArray>("record");
        QTest::addColumn<QString>("contactLine");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("feedAddress");
        QTest::addColumn<QString>("siteLine");

        QTest::newRow("four fields") << true << QByteArray("a:b:c:d") << "a"
                                     << "b"
                                     << "c"
                                     << "by d";
        // The colons of the time make fields five to seven, and nothing past the fourth is used.
        QTest::newRow("time-of-day tail is ignored") << true << QByteArray("a:b:c:d:12:00:00 AM") << "a"
                                                     << "b"
                                                     << "c"
                                                     << "by d";
        // Fields that are absent leave their control as it was: the feed address keeps its
        // design-time text and the site line stays empty, without even the "by ".
        QTest::newRow("two fields") << true << QByteArray("a:b") << "a"
                                    << "b" << kDesignTimeFeedAddress << "";
        // Colons cannot be escaped, so the record splits into "a", "My", " blog", "c" and "d". The
        // leading space is kept and "d" falls off the end.
        QTest::newRow("colon in the title shifts the later fields") << true << QByteArray("a:My: blog:c:d") << "a"
                                                                    << "My"
                                                                    << " blog"
                                                                    << "by c";
        // A field that is present but empty is not the same as an absent one: it clears the
        // caption and the feed address instead of leaving them.
        QTest::newRow("empty fields are used unchanged") << true << QByteArray(":::") << ""
                                                         << ""
                                                         << ""
                                                         << "by ";
        QTest::newRow("empty record") << true << QByteArray() << "" << kDesignTimeCaption << kDesignTimeFeedAddress
                                      << "";
        QTest::newRow("missing resource")
            << false << QByteArray() << "" << kDesignTimeCaption << kDesignTimeFeedAddress << "";
        // A hex escape takes in as many hex digits as follow it, so the character after \xa9 must
        // not be one; here it is "@" or a space.
        QTest::newRow("UTF-8 text is decoded")
            << true << QByteArray("caf\xc3\xa9@x.example:Caf\xc3\xa9 Blog:x.example/rss:x.example") << "café@x.example"
            << "Café Blog"
            << "x.example/rss"
            << "by x.example";
    }
    void theRecordFillsTheControlsItsFieldsReach() {
        QFETCH(bool, recordExists);
        QFETCH(QByteArray, record);
        QFETCH(QString, contactLine);
        QFETCH(QString, caption);
        QFETCH(QString, feedAddress);
        QFETCH(QString, siteLine);

        QTemporaryDir folder;
        const QString path = folder.filePath(QStringLiteral("branding"));
        // When this is skipped the path names no file, which is the missing resource. When it
        // runs, the QFile closes at the end of the block, so the bytes are written out before the
        // window reads them.
        if (recordExists) {
            QFile file(path);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(record);
        }
        // Declared before the window so that it is destroyed after it.
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(path));
        // Shows that Label3 starts with the support address, so an empty contact line later on is
        // the work of reading the record.
        QCOMPARE(labelText(window, "Label3"), settings::supportAddress());

        window.readBrandingRecord();
        QCOMPARE(labelText(window, "Label3"), contactLine);
        QCOMPARE(window.windowTitle(), caption);
        QCOMPARE(labelText(window, "Label7"), feedAddress);
        QCOMPARE(labelText(window, "Label8"), siteLine);
    }
};

// Form1 is a widget, so a full QApplication is needed.
QTEST_MAIN(BrandingTest)
#include "tst_branding.moc"
