#pragma once

#include <QEventLoopLocker>
#include <QString>
#include <QWidget>

#include <optional>

class MessageBox;
class QListWidget;
class QPushButton;

// The accounts dialog: a list of feed addresses kept in the list file. It has no owner window, and it
// deletes itself when it unloads (closes), saving its list first. Each control is a public member whose
// objectName is its name.
class Form2 : public QWidget {
    Q_OBJECT

public:
    // A dialog whose list is saved to the file at listFilePath and read, until the first save, from
    // startingListPath (the same file when empty), and whose "Add" appends defaultAccountAddress;
    // file failures are told through messages.
    Form2(MessageBox& messages, QString listFilePath, QString defaultAccountAddress, QString startingListPath = {});

    // The dialog's load: appends the entry "Kestrin Internet".
    void Form_Load();
    // Empties the list and fills it from the list file. A file that exists but cannot be read (or must
    // not be written) is reported, and the dialog then never saves over it.
    void readListFile();

    // "Add": appends the default account address.
    void Command1_Click();
    // "Remove": removes the selected entry; with none selected, nothing happens.
    void Command2_Click();
    // "Close": unloads the dialog, which saves the list.
    void Command7_Click();

    // From the moment `window` closes, keeps the program running until this dialog has unloaded.
    void outliveClosingOf(QWidget* window);

    // Writes the list to the list file, creating its folder. When the file cannot be written, the old
    // file keeps its contents and a question names the file and the reason and offers to try again, to
    // discard the changes (true: the dialog may unload) or to go back to the dialog (false). A file
    // that must stay as it is (see readListFile) is not written: a changed list is told why.
    bool Form_QueryUnload();

    QListWidget* List1 = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* Command2 = nullptr;
    QPushButton* Command7 = nullptr;

protected:
    void showEvent(QShowEvent* event) override;
    // A close whose save failed is refused when the user goes back to the dialog.
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void createControls();

    MessageBox& messages_;
    QString listFilePath_;
    QString readPath_;
    QString defaultAccountAddress_;
    // Why the list file must stay as it is, as the read told it; empty while the dialog may save it.
    // One that could not be read, or that is too large, would lose entries the user never saw; one
    // behind a link to a file not the user's is not ours to write.
    QString listFileKeptBecause_;
    // Whether the list was changed since it was read.
    bool edited_ = false;
    // Held once the main window has closed. Only then: were it held while the main window merely hides
    // in the tray, its release would end the program with the window still there.
    std::optional<QEventLoopLocker> programRunning_;
};
