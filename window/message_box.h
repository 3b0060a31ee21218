#pragma once

#include <QString>

class QWidget;

// A modal message with a single OK button; returns when the user has dismissed it.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(QWidget* owner, const QString& text, const QString& caption) = 0;
};
