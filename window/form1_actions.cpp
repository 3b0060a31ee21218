#include "reader/main_window.h"

#include "reader/item_list_model.h"
#include "common/settings.h"
#include "window/click_label.h"
#include "window/link_policy.h"
#include "window/shell_open.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QShortcut>
#include <QTreeView>

void Form1::Label3_Click() {
    platform_.shell.open(contactLineAddress());
}

QString Form1::contactLineAddress() const {
    return QStringLiteral("mailto:") + Label3->text();
}

void Form1::Label4_Click() {
    platform_.shell.open(settings::productPageAddress());
}

void Form1::Label5_Click() {
    platform_.shell.open(settings::productPageAddress());
}

void Form1::Label6_Click() {
    platform_.shell.open(settings::productPageAddress());
}

void Form1::Label8_Click() {
    platform_.shell.open(siteLineAddress());
}

// The site line reads "by " and the site; a caption of three characters or fewer gives no site.
QString Form1::siteLineAddress() const {
    return QStringLiteral("http://") + Label8->text().mid(3);
}

// Opens the link kept on the selected row, when it is one the desktop may open.
void Form1::listview1_Click() {
    const QModelIndexList selected = ListView1->selectionModel()->selectedRows();
    if (selected.isEmpty())
        return;
    if (const std::optional<QString> address = openableLink(itemList_->rowAt(selected.first().row()).link))
        platform_.shell.open(*address);
}

void Form1::ListView1_ColumnClick(int columnIndex) {
    const SortState sort = sortAfterHeaderClick(itemList_->sortState(), columnIndex);
    showSort(sort);
}

void Form1::showSort(const SortState& sort) {
    itemList_->setSortState(sort);
    ListView1->header()->setSortIndicatorShown(true);
    ListView1->header()->setSortIndicator(sort.SortKey, sort.SortOrder == 1 ? Qt::DescendingOrder : Qt::AscendingOrder);
}

// Enter opens the row that wears the focus frame as a click on it does: right after start that row
// is current but not yet selected.
void Form1::connectRowKeys() {
    for (const int key : {int(Qt::Key_Return), int(Qt::Key_Enter)}) {
        auto* shortcut = new QShortcut(QKeySequence(key), ListView1, nullptr, nullptr, Qt::WidgetShortcut);
        connect(shortcut, &QShortcut::activated, this, [this] {
            const QModelIndex current = ListView1->currentIndex();
            if (current.isValid())
                ListView1->selectionModel()->select(current,
                                                    QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            listview1_Click();
        });
    }
}
