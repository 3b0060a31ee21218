/*
 * Shows messages through QMessageBox's static functions, which block in an event loop of their own
 * until the box is dismissed.
 */
#include "window/qt_message_box.h"

#include <QMessageBox>

void QtMessageBox::show(QWidget* owner, const QString& text, const QString& caption) {
    // Qt takes the caption before the text, the reverse of this interface.
    QMessageBox::information(owner, caption, text, QMessageBox::Ok);
}

QMessageBox::StandardButton QtMessageBox::ask(QWidget* owner, const QString& text, const QString& caption,
                                              QMessageBox::StandardButtons buttons,
                                              QMessageBox::StandardButton defaultButton) {
    return QMessageBox::warning(owner, caption, text, buttons, defaultButton);
}
