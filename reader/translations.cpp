#include "reader/translations.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

bool installTranslations(QCoreApplication& app, const QLocale& locale) {
    // Parented to the application, so each lives as long as the texts it translates.
    auto* qtWords = new QTranslator(&app);
    if (qtWords->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(qtWords);
    auto* programWords = new QTranslator(&app);
    if (!programWords->load(locale, QStringLiteral("tovrin"), QStringLiteral("_"), QStringLiteral(":/translations")))
        return false;
    return QCoreApplication::installTranslator(programWords);
}
