#include "reader/main_window.h"

#include "accounts/window_menu.h"

#include "web/painting_wait.h"

#include <QAction>

QVector<WindowMenuEntry> windowMenuEntries() {
    return {
        {"refreshAction", QStringLiteral("Refresh"), QKeySequence(Qt::Key_F5), &Form1::RefreshFeed},
        {"appendAction", QStringLiteral("Append"), QKeySequence(Qt::SHIFT | Qt::Key_F5), &Form1::AppendFeed},
        {"accountsAction", QStringLiteral("Accounts\u2026"), QKeySequence(Qt::CTRL | Qt::Key_L), &Form1::ShowAccounts},
        {"siblingSiteAction", QStringLiteral("Pellow site"), QKeySequence(), &Form1::OpenSiblingSite},
        {"minimiseAction", QStringLiteral("Minimise"), QKeySequence(Qt::CTRL | Qt::Key_M), &Form1::MinimizeWindow},
        {"quitAction", QStringLiteral("Quit"), QKeySequence(Qt::CTRL | Qt::Key_Q), &Form1::QuitApplication},
    };
}

void Form1::createWindowMenu() {
    // The window's actions are its context menu, so a right click anywhere on it, the item list included, shows it.
    setContextMenuPolicy(Qt::ActionsContextMenu);
    for (const WindowMenuEntry& entry : windowMenuEntries()) {
        auto* action = new QAction(entry.text, this);
        action->setObjectName(QString::fromLatin1(entry.objectName));
        action->setShortcut(entry.shortcut);
        action->setShortcutContext(Qt::WindowShortcut);
        connect(action, &QAction::triggered, this, entry.operation);
        // Its shortcut pressed while a request waits ends the request at once; the quit follows.
        action->setProperty(endsWaitsProperty, entry.operation == &Form1::QuitApplication);
        addAction(action);
    }
}
