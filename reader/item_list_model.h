#pragma once

#include "feed/feed_row.h"
#include "feed/shown_row.h"
#include "feed/large_blocks.h"

#include <QAbstractTableModel>
#include <QCollatorSortKey>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

// The longest text a cell paints; a longer one is cut there with an ellipsis and shown in its
// tooltip, itself cut at longestTooltipText so that a megabyte title cannot stall the window.
// rowAt() and sorting always use the whole text.
constexpr qsizetype longestPaintedText = 300;
constexpr qsizetype longestTooltipText = 4000;

// How the list orders its rows, kept by the list itself. SortKey counts the columns from 0
// ("Serial", "Message", "Date"); SortOrder is 0 ascending, 1 descending, one order for the whole list;
// Sorted says whether the rows are kept in that order (set by the first header click, never cleared).
struct SortState {
    int SortKey = 0;
    int SortOrder = 0;
    bool Sorted = false;

    bool operator==(const SortState&) const = default;
};

// How the list shows the moment a date names (milliseconds since 1970 UTC): in the short format of
// the user's locale, in local time.
QString shownDate(qint64 moment);

// The sort after a click on the header counted from 1 ("Serial" 1, "Message" 2, "Date" 3): that
// column becomes the key and the order flips, whichever column was clicked.
SortState sortAfterHeaderClick(const SortState& current, int columnIndex);

// The rows behind ListView1: columns "Serial", "Message", "Date". The rows' texts stay UTF-8 until a
// view asks for them. A date the list reads shows in the user's locale and time zone (short format),
// with the feed's own text as its tooltip; one it cannot read shows as it stands. Each row's sort keys are computed
// once, the first time the rows are ordered by their column: the date as a moment (dates that do not parse go after the
// others, by text, in either order), the title as a case-insensitive collation key.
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
    // Adds rows after the others, keeping their texts; a sorted list puts them in their place.
    void appendRows(const FeedRows& rows);
    // Adds a row whose "Serial" cell holds `text` and nothing else, such as "Feed Unavailable";
    // `toolTip` is that cell's tooltip (the reason for the notice).
    void appendNotice(const QString& text, const QString& toolTip = {});
    // Whether the row shown at position `row` is a notice, whose text a view shows across the row.
    bool isNoticeAt(int row) const { return entryAt(row).notice >= 0; }
    // The row shown at position `row`, its texts whole; rows are counted from 0.
    ShownRow rowAt(int row) const;

    SortState sortState() const { return sortState_; }
    // Takes the new sort state and, when it says Sorted, orders the rows by it.
    void setSortState(const SortState& state);

private:
    struct Entry {
        FeedRow row;
        // Index into notices_ of the row's text when it is a notice; -1 for a feed's row.
        int notice;
    };

    const Entry& entryAt(int row) const { return entries_[size_t(shown_[size_t(row)])]; }
    QString cellText(const Entry& entry, int column) const;
    QVariant spokenRow(const Entry& entry, int role) const;
    // Adding rows: beginAppending(n), n calls of appendEntry, endAppending().
    void beginAppending(std::size_t count);
    void appendEntry(Entry&& entry);
    void endAppending();
    void computeMissingTitleKeys();
    void computeMissingDateKeys();
    void orderRows();
    bool shownBefore(int left, int right) const;

    std::vector<Entry, LargeBlockAllocator<Entry>> entries_;
    // What the rows' texts live in.
    std::vector<std::shared_ptr<const RowTexts>> texts_;
    struct Notice {
        QString text;
        QString toolTip;
    };
    std::vector<Notice> notices_;
    // Collation keys of the first titleKeys_.size() entries.
    std::vector<QCollatorSortKey> titleKeys_;
    // The moments of the first dateKeys_.size() entries' dates; none for a date that does not parse.
    std::vector<std::optional<qint64>> dateKeys_;
    // Entry index of each shown row, in display order.
    std::vector<int, LargeBlockAllocator<int>> shown_;
    SortState sortState_;
};
