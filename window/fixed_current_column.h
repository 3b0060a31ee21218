#pragma once

#include <QItemSelectionModel>

// The selection of a list that selects whole rows, whose current index always stands in one
// column, whichever cell a click or a key moved it to. The focus frame still runs around the whole
// row, and a screen reader, which follows the current cell, meets that column's cell first.
class FixedCurrentColumn final : public QItemSelectionModel {
    Q_OBJECT

public:
    FixedCurrentColumn(QAbstractItemModel* model, int column, QObject* parent);

    void setCurrentIndex(const QModelIndex& index, QItemSelectionModel::SelectionFlags command) override;

private:
    int column_;
};
