#include "reader/item_list_model.h"

ItemListModel::ItemListModel(QObject* parent)
    : QAbstractTableModel(parent) {}

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(rows_.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const FeedRow& row = rows_.at(index.row());
    switch (index.column()) {
    case 0:
        return row.serial;
    case 1:
        return row.title;
    default:
        return row.date;
    }
}

QVariant ItemListModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static const QString titles[] = {QStringLiteral("Serial"), QStringLiteral("Message"), QStringLiteral("Date")};
    return section >= 0 && section < 3 ? titles[section] : QString();
}

void ItemListModel::clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void ItemListModel::appendRows(const QVector<FeedRow>& rows) {
    if (rows.isEmpty())
        return;
    beginInsertRows({}, int(rows_.size()), int(rows_.size() + rows.size() - 1));
    rows_ += rows;
    endInsertRows();
}
