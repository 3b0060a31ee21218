// Opens the accounts dialog on the list file in the folder given, presses "Add" and then "Close", and
// prints what the user would then see. Tests run it as another user or under resource limits.
#include "accounts/accounts_dialog.h"
#include "accounts/list_file.h"
#include "reader/settings.h"
#include "tests/support/recording_platform.h"

#include <QApplication>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>

#include <cstdio>

int main(int argc, char* argv[]) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: accounts_close_probe FOLDER\n");
        return 2;
    }
    RecordingMessageBox messages;
    QPointer<Form2> dialog =
        new Form2(messages, listFilePath(QString::fromLocal8Bit(argv[1])), settings::defaultAccountAddress());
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
        std::printf("message %s\n", qPrintable(message.text));
    delete dialog;
    return 0;
}
