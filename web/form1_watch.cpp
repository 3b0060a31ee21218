#include "reader/main_window.h"

// Placeholders: the change watch lands with its own change.
void Form1::readFirstStamp() {}
void Form1::Timer1_Timer() {}
