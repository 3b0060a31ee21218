#include "window/program_icon.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QtTest>

namespace {

const QList<int> drawnSizes{16, 22, 24, 32, 48, 64, 128, 256};

// A hicolor icon theme in a folder of its own, holding the program's icon at 48 px.
bool writeTheme(const QString& folder) {
    const QDir hicolor(QDir(folder).filePath(QStringLiteral("hicolor")));
    QFile index(hicolor.filePath(QStringLiteral("index.theme")));
    return hicolor.mkpath(QStringLiteral("48x48/apps")) && index.open(QIODevice::WriteOnly) &&
           index.write("[Icon Theme]\nName=Hicolor\nDirectories=48x48/apps\n\n[48x48/apps]\nSize=48\nType=Fixed\n") >
               0 &&
           QFile::copy(QStringLiteral(":/resources/icon48.png"),
                       hicolor.filePath(QStringLiteral("48x48/apps/tovrin.png")));
}

} // namespace

// Installed, the program's icon is the icon theme's "tovrin", as its desktop entry names it;
// uninstalled, the artwork compiled into it at every size drawn. Qt keeps a theme icon it has looked
// up once, so the installed case goes first.
class ProgramIconTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // The offscreen platform names no icon theme; desktops name their own, and every theme falls
        // back to hicolor, where the program installs its icon.
        QIcon::setThemeName(QStringLiteral("hicolor"));
    }

    void theIconThemesTovrinComesFirst() {
        QTemporaryDir themes;
        QVERIFY(writeTheme(themes.path()));
        QIcon::setThemeSearchPaths({themes.path()});
        const QIcon icon = programIcon();
        QCOMPARE(icon.name(), QStringLiteral("tovrin"));
        QVERIFY(!icon.pixmap(48).isNull());
    }

    void withoutItTheCompiledInArtworkAtEverySize() {
        QTemporaryDir noThemes;
        QIcon::setThemeSearchPaths({noThemes.path()});
        const QIcon icon = programIcon();
        QVERIFY(icon.name().isEmpty());
        for (const int size : drawnSizes)
            QVERIFY2(icon.availableSizes().contains(QSize(size, size)), qPrintable(QString::number(size)));
    }
};

QTEST_MAIN(ProgramIconTest)
#include "tst_program_icon.moc"
