// Opens the accounts dialog on the list file in the folder given, presses "Add" and then "Close", and
// prints what the user would then see. Given a user data folder as well, the dialog's file lives where
// the program puts it for that program folder and data folder; given "--from-environment", the data
// folder is the one the program finds in the environment. Tests run it as another user or under
// resource limits.
#include "accounts/accounts_dialog.h"
#include "accounts/list_file.h"
#include "accounts/list_file_location.h"
#include "accounts/user_folders.h"
#include "common/settings.h"
#include "tests/support/recording_platform.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: accounts_close_probe FOLDER [USER_DATA_FOLDER | --from-environment]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    ListFileLocation location{listFilePath(folder), listFilePath(folder)};
    if (argc == 3) {
        const QString userData = QString::fromLocal8Bit(argv[2]);
        location =
            listFileLocation(folder, userData == QLatin1String("--from-environment") ? xdgUserDataFolder() : userData);
    }
    RecordingMessageBox messages;
    QPointer<Form2> dialog =
        new Form2(messages, location.savePath, settings::defaultAccountAddress(), location.readPath);
    dialog->Form_Load();
    dialog->readListFile();
    dialog->show();
    dialog->Command1->click();
    dialog->Command7->click();

    std::printf("open %d\n", dialog && dialog->isVisible() ? 1 : 0);
    if (dialog) {
        QStringList entries;
        for (int row = 0; row < dialog->List1->count(); ++row)
            entries << dialog->List1->item(row)->text();
        std::printf("entries %s\n", qPrintable(entries.join(QLatin1Char('|'))));
    }
    for (const ShownMessage& message : messages.shown)
        std::printf("message %s\n", qPrintable(QString(message.text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
    delete dialog;
    return 0;
}
