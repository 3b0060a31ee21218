/*
 * Fills a list widget from the accounts list file, lets the user add and remove entries, and
 * writes the list back when the dialog unloads. Each widget item carries the bytes of its line
 * from the read to the save, so untouched entries go back unchanged. A close goes through
 * closeEvent to Form_QueryUnload, whose answer decides whether the window may go; a caller may
 * also ask it directly and then delete the dialog. The last read leaves behind the reason, if
 * there is one, for not saving.
 */
#include "accounts/accounts_dialog.h"

#include "accounts/list_file.h"
#include "window/centre_on_screen.h"
#include "window/message_box.h"
#include "window/twips.h"

#include <QCloseEvent>
#include <QListWidget>
#include <QPushButton>

namespace {

QPushButton* makeButton(QWidget* parent, const char* name, const QString& caption, const QRect& geometry) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(geometry);
    button->setAutoDefault(false);
    return button;
}

const QString dialogCaption = QStringLiteral("RSS Accounts");

// Where an entry read from the list file keeps the bytes of its line, to be written back as they were.
constexpr int fileBytesRole = Qt::UserRole;

} // namespace

// readPath_ copies the member listFilePath_, which is declared before it and so already holds the
// path; the parameter has been moved from by then.
Form2::Form2(MessageBox& messages, QString listFilePath, QString defaultAccountAddress, QString startingListPath)
    : QWidget(nullptr, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , messages_(messages)
    , listFilePath_(std::move(listFilePath))
    , readPath_(startingListPath.isEmpty() ? listFilePath_ : std::move(startingListPath))
    , defaultAccountAddress_(std::move(defaultAccountAddress)) {
    setObjectName(QStringLiteral("Form2"));
    setWindowTitle(dialogCaption);
    setFixedSize(px(5145), px(3645));
    setAttribute(Qt::WA_DeleteOnClose);
    createControls();
}

void Form2::createControls() {
    // Created in tab order: "Add", "Remove", "Close", then the list.
    Command1 = makeButton(this, "Command1", QStringLiteral("Add"), twipsRect(3720, 240, 1215, 375));
    Command2 = makeButton(this, "Command2", QStringLiteral("Remove"), twipsRect(3720, 720, 1215, 375));
    Command7 = makeButton(this, "Command7", QStringLiteral("Close"), twipsRect(3720, 3120, 1215, 375));
    List1 = new QListWidget(this);
    List1->setObjectName(QStringLiteral("List1"));
    List1->setGeometry(twipsRect(120, 270, 3495, 3180));
    List1->setSelectionMode(QAbstractItemView::SingleSelection);

    connect(Command1, &QPushButton::clicked, this, &Form2::Command1_Click);
    connect(Command2, &QPushButton::clicked, this, &Form2::Command2_Click);
    connect(Command7, &QPushButton::clicked, this, &Form2::Command7_Click);
}

void Form2::Form_Load() {
    List1->addItem(QStringLiteral("Kestrin Internet"));
}

void Form2::readListFile() {
    List1->clear();
    // The leading :: picks the free function; without it the name would find this method.
    const ListFileResult read = ::readListFile(readPath_);
    listFileKeptBecause_ = read.error;
    edited_ = false;
    if (!read)
        messages_.show(this, read.error, dialogCaption);
    // Runs after an error too: a list behind a refused link comes back with both its entries and
    // an error.
    for (const ListFileEntry& entry : read.entries) {
        auto* item = new QListWidgetItem(entry.text, List1);
        item->setData(fileBytesRole, entry.bytes);
    }
}

void Form2::Command1_Click() {
    // The new item has no bytes under fileBytesRole, so the save encodes its text instead.
    List1->addItem(defaultAccountAddress_);
    edited_ = true;
}

void Form2::Command2_Click() {
    const QList<QListWidgetItem*> selected = List1->selectedItems();
    if (selected.isEmpty())
        return;
    // Deleting the item also takes it out of the list widget.
    delete selected.front();
    edited_ = true;
}

void Form2::Command7_Click() {
    close();
}

bool Form2::Form_QueryUnload() {
    if (!listFileKeptBecause_.isEmpty()) {
        // Told at the read already; a change that is now lost is told again, with the reason.
        if (edited_)
            messages_.show(
                this, QStringLiteral("The changes to the list are not saved this time.\n\n") + listFileKeptBecause_,
                dialogCaption);
        return true;
    }
    QList<ListFileEntry> entries;
    // An unedited list is written as well, so a starting list read from another path reaches
    // listFilePath_ on the first close.
    for (int row = 0; row < List1->count(); ++row) {
        const QListWidgetItem* item = List1->item(row);
        entries.append({item->text(), item->data(fileBytesRole).toByteArray()});
    }
    for (;;) {
        const ListFileResult saved = saveListFile(listFilePath_, entries);
        if (saved) {
            // From here on a read takes the saved file, not the starting list.
            readPath_ = listFilePath_;
            return true;
        }
        const QString question =
            saved.error + QStringLiteral("\n\nTry again, discard the changes to the list, or go back to it?");
        switch (messages_.ask(this, question, dialogCaption,
                              QMessageBox::Retry | QMessageBox::Discard | QMessageBox::Cancel, QMessageBox::Retry)) {
        case QMessageBox::Retry:
            // Goes round the for loop again with the same entries, gathered before it.
            continue;
        case QMessageBox::Discard:
            return true;
        default:
            return false;
        }
    }
}

void Form2::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    centreOnScreen(this);
}

void Form2::outliveClosingOf(QWidget* window) {
    window->installEventFilter(this);
}

bool Form2::eventFilter(QObject* watched, QEvent* event) {
    // The filter sees the close before the window does, so the lock is held before that close can
    // end the program. A second close keeps the first lock, which goes with the dialog.
    if (event->type() == QEvent::Close && !programRunning_)
        programRunning_.emplace();
    return QWidget::eventFilter(watched, event);
}

// An ignored close leaves the dialog open, and Qt::WA_DeleteOnClose then does not delete it.
void Form2::closeEvent(QCloseEvent* event) {
    if (Form_QueryUnload())
        event->accept();
    else
        event->ignore();
}
