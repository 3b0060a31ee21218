#pragma once

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QString>
#include <QVector>

#include <vector>

// One row of the item list as the feed gives it. The link travels with its row.
struct FeedRow {
    QString serial;
    QString title;
    QString date;
    QString link;
};

// How the list orders its rows, kept by the list itself. SortKey counts the columns from 0
// ("Serial", "Message", "Date"); SortOrder is 0 ascending, 1 descending, one order for the whole list;
// Sorted says whether the rows are kept in that order (set by the first header click, never cleared).
struct SortState {
    int SortKey = 0;
    int SortOrder = 0;
    bool Sorted = false;

    bool operator==(const SortState&) const = default;
};

// The sort after a click on the header counted from 1 ("Serial" 1, "Message" 2, "Date" 3): that
// column becomes the key and the order flips, whichever column was clicked.
SortState sortAfterHeaderClick(const SortState& current, int columnIndex);

// The rows behind ListView1: columns "Serial", "Message", "Date". Each row's sort keys are computed
// once: the serial as a number and the date as a moment when the row is added (dates that do not
// parse go after the others, by text, in either order); the title's case-insensitive collation key,
// the costly one, the first time the rows are ordered by "Message".
class ItemListModel : public QAbstractTableModel {
    Q_OBJECT

public:
    explicit ItemListModel(QObject* parent = nullptr);
    ~ItemListModel() override;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    // Sorts by `column` in `order` and keeps the list sorted from then on.
    void sort(int column, Qt::SortOrder order = Qt::AscendingOrder) override;

    void clear();
    // Adds rows after the others; a sorted list puts them in their place.
    void appendRows(const QVector<FeedRow>& rows);
    // The same, taking the rows' texts over instead of sharing them.
    void appendRows(QVector<FeedRow>&& rows);
    // The row shown at position `row`; rows are counted from 0.
    const FeedRow& rowAt(int row) const { return entries_[size_t(shown_[size_t(row)])].row; }

    SortState sortState() const { return sortState_; }
    // Takes the new sort state and, when it says Sorted, orders the rows by it.
    void setSortState(const SortState& state);

private:
    struct Entry {
        FeedRow row;
        qint64 serialKey;
        qint64 dateKey;
        bool dateParsed;
    };

    void computeMissingTitleKeys();
    void orderRows();
    bool shownBefore(int left, int right) const;

    std::vector<Entry> entries_;
    // Collation keys of the first titleKeys_.size() entries.
    std::vector<QCollatorSortKey> titleKeys_;
    // Entry index of each shown row, in display order.
    std::vector<int> shown_;
    SortState sortState_;
};
