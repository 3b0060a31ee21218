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

    void startUpWithAMissingRecordKeepsTheDesignTimeTexts() {
        RecordingPlatform stand_ins;
        Form1 window(stand_ins.platform(QStringLiteral(":/CUSTOM/none")));
        window.Form_Load();
        QCOMPARE(window.windowTitle(), QStringLiteral("Kestrin Tovrin 1.0"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label3"))->text(), QString());
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label7"))->text(), QStringLiteral("Label7"));
        QCOMPARE(window.findChild<QLabel*>(QStringLiteral("Label8"))->text(), QString());
    }
};

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
