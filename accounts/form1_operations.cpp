#include "reader/main_window.h"

#include "accounts/accounts_dialog.h"
#include "accounts/list_file.h"
#include "accounts/list_file_location.h"
#include "accounts/user_folders.h"
#include "common/continue_on_error.h"
#include "reader/item_list_model.h"
#include "common/settings.h"
#include "window/shell_open.h"

#include <QCoreApplication>
#include <QListWidget>

namespace {

QString pellowCaption(int rowCount) {
    return QStringLiteral("Pellow (%1 messages in all)").arg(rowCount);
}

} // namespace

QString Form1::EnsureTrailingBackslash(const QString& path) {
    return path.endsWith(QLatin1Char('\\')) ? path : path + QLatin1Char('\\');
}

void Form1::RefreshFeed() {
    continueOnError([this] { listFeed(true); });
    setWindowTitle(pellowCaption(itemList_->rowCount()));
}

void Form1::AppendFeed() {
    continueOnError([this] { listFeed(false); });
    setWindowTitle(pellowCaption(itemList_->rowCount()));
}

void Form1::ShowAccounts() {
    // A dialog already shown keeps its list: reading the file again would drop entries not yet saved.
    if (accounts_ && accounts_->isVisible()) {
        accounts_->raise();
        accounts_->activateWindow();
        return;
    }
    if (!accounts_) {
        const ListFileLocation location = listFileLocation(programFolder(), userDataFolder());
        accounts_ =
            new Form2(platform_.messages, location.savePath, settings::defaultAccountAddress(), location.readPath);
        // A tool window keeps no program running; the dialog must, until it has saved its list.
        accounts_->outliveClosingOf(this);
        accounts_->Form_Load();
    }
    accounts_->readListFile();
    accounts_->show();
    accounts_->raise();
    accounts_->activateWindow();
}

void Form1::MinimizeWindow() {
    minimiseToTray();
}

void Form1::OpenSiblingSite() {
    platform_.shell.open(settings::siblingSiteAddress());
}

void Form1::QuitApplication() {
    // The dialog saves its list as its own close would; when its save fails and the user goes back
    // to the dialog, the program goes on.
    if (accounts_) {
        if (!accounts_->Form_QueryUnload())
            return;
        delete accounts_;
    }
    close();
    QCoreApplication::quit();
}

QString Form1::programFolder() const {
    return platform_.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : platform_.programFolder;
}

QString Form1::userDataFolder() const {
    if (!platform_.userDataFolder.isEmpty())
        return platform_.userDataFolder;
    return xdgUserDataFolder();
}
