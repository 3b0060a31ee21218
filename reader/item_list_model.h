#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <QVector>

// One row of the item list as the feed gives it.
struct FeedRow {
    QString serial;
    QString title;
    QString date;
    QString link;
};

// The rows behind ListView1: columns "Serial", "Message", "Date".
class ItemListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ItemListModel(QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    void clear();
    void appendRows(const QVector<FeedRow>& rows);
    // The row shown at position `row`; rows are counted from 0.
    const FeedRow& rowAt(int row) const { return rows_.at(row); }

private:
    QVector<FeedRow> rows_;
};
