/*
 * Makes one test row of each file found under the fuzz data folder, then reads that file whole and
 * hands its bytes to the check its folder names, where a thrown violation fails the row.
 */
#include "fuzz/properties.h"
#include "tests/support/test_paths.h"

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

// Inputs that once broke a property, kept in tests/data/fuzz/TARGET/ and replayed through the
// fuzz target's own check, so that a mended fault stays mended.
class FuzzRegressionsTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void savedInputsKeepTheirProperties_data() {
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("path");
        QDirIterator inputs(test_paths::dataFile(QStringLiteral("fuzz")), QDir::Files, QDirIterator::Subdirectories);
        while (inputs.hasNext()) {
            const QFileInfo input(inputs.next());
            // Only the innermost folder counts: fuzz/a/b/x runs as target "b", in a row named
            // "b/x".
            const QString target = input.dir().dirName();
            QTest::newRow(qPrintable(target + u'/' + input.fileName())) << target << input.filePath();
        }
    }

    void savedInputsKeepTheirProperties() {
        QFETCH(QString, target);
        QFETCH(QString, path);
        const properties::Check check = properties::checkNamed(target);
        // An unknown folder name ends the row here, before an empty check could be called.
        QVERIFY2(check, "the folder names no fuzz target");
        QFile input(path);
        QVERIFY(input.open(QIODevice::ReadOnly));
        const QByteArray bytes = input.readAll();
        try {
            // Returning without a throw is the pass; there is no result to compare.
            check(bytes);
        } catch (const properties::PropertyViolation& violation) {
            QFAIL(violation.what());
        }
    }
};

QTEST_APPLESS_MAIN(FuzzRegressionsTest)
#include "tst_fuzz_regressions.moc"
