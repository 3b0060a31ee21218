#pragma once

#include <QKeySequence>
#include <QString>
#include <QVector>

class Form1;

// One entry of the main window's context menu.
struct WindowMenuEntry {
    const char* objectName;
    QString text;
    // Works whenever the main window has the focus; empty for none.
    QKeySequence shortcut;
    void (Form1::*operation)();
};

// The context menu's entries, in the order the menu shows them (accounts/form1_window_menu.cpp).
QVector<WindowMenuEntry> windowMenuEntries();
