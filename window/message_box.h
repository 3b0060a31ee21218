#pragma once

#include <QMessageBox>
#include <QString>

class QWidget;

// Modal messages; each returns when the user has dismissed it.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    // A message with a single OK button.
    virtual void show(QWidget* owner, const QString& text, const QString& caption) = 0;
    // A warning with Qt's standard buttons; returns the button pressed, or the escape button
    // (Cancel, else the last of buttons) when the box is closed another way.
    virtual QMessageBox::StandardButton ask(QWidget* owner, const QString& text, const QString& caption,
                                            QMessageBox::StandardButtons buttons,
                                            QMessageBox::StandardButton defaultButton) = 0;
};
