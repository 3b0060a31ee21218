/*
 * Moves a valid index to the fixed column of its row before the base class sees it; an invalid one
 * passes unchanged.
 */
#include "window/fixed_current_column.h"

FixedCurrentColumn::FixedCurrentColumn(QAbstractItemModel* model, int column, QObject* parent)
    : QItemSelectionModel(model, parent)
    , column_(column) {}

void FixedCurrentColumn::setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) {
    QItemSelectionModel::setCurrentIndex(index.isValid() ? index.siblingAtColumn(column_) : index, command);
}
