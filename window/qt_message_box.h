/*
 * Implements MessageBox on Qt's own modal boxes; it holds no state, so one object can serve
 * different owner windows.
 */
#pragma once

#include "window/message_box.h"

class QtMessageBox final : public MessageBox {
public:
    void show(QWidget* owner, const QString& text, const QString& caption) override;
    QMessageBox::StandardButton ask(QWidget* owner, const QString& text, const QString& caption,
                                    QMessageBox::StandardButtons buttons,
                                    QMessageBox::StandardButton defaultButton) override;
};
