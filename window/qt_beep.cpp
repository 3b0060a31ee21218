/*
 * Sounds the application beep through Qt and keeps no state.
 */
#include "window/qt_beep.h"

#include <QApplication>

void QtBeep::beep() {
    QApplication::beep();
}
