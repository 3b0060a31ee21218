#include "reader/main_window.h"

// Placeholders: the operations land with the accounts dialog.
QString Form1::EnsureTrailingBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('\\');
}
void Form1::AppendFeed() {}
void Form1::ShowAccounts() {}
void Form1::RefreshFeed() {}
void Form1::MinimizeWindow() {}
void Form1::OpenSiblingSite() {}
void Form1::QuitApplication() {}
