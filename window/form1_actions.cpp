#include "reader/main_window.h"

// Placeholders: the actions land with the row, header and label actions.
void Form1::Label3_Click() {}
void Form1::Label4_Click() {}
void Form1::Label5_Click() {}
void Form1::Label6_Click() {}
void Form1::Label8_Click() {}
void Form1::listview1_Click() {}
void Form1::ListView1_ColumnClick(int) {}
