#pragma once

#include "reader/main_window.h"

#include <QKeySequence>
#include <QString>
#include <QVector>

// One entry of the main window's context menu.
struct WindowMenuEntry {
    const char* objectName;
    QString text;
    // Works whenever the main window has the focus; empty for none.
    QKeySequence shortcut;
    void (Form1::*operation)();
};

// The context menu's entries, in the order the menu shows them.
QVector<WindowMenuEntry> windowMenuEntries();
