#pragma once

#include <QLocale>
#include <QString>

class QCoreApplication;

// Loads the program's words for `locale` from the translations compiled into the program, and Qt's
// own (the buttons of its dialogs) from Qt's installed ones, and installs both into `app`. English,
// the language of the code, needs none. Returns whether a translation of the program was found.
bool installTranslations(QCoreApplication& app, const QLocale& locale = QLocale());
