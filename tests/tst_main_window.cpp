#include "reader/main_window.h"
#include "tests/support/recording_platform.h"

#include <QLabel>
#include <QtTest>

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void startUpFillsTheWindowFromTheBrandingRecord() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform());
        window.Form_Load();
        QCOMPARE(window.windowTitle(), QStringLiteral("The Example Blog"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QStringLiteral("by blog.example"));
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
