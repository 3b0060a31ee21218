#include "reader/main_window.h"

// Placeholders: the tray behaviour lands with the tray icon.
void Form1::addTrayIcon() {}
void Form1::Form_MouseMove(int, int, double, double) {}
void Form1::Form_Resize() {}
void Form1::Form_QueryUnload() {}
