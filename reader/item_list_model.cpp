#include "reader/item_list_model.h"

#include "reader/feed_date.h"

#include <QCollator>

#include <algorithm>
#include <limits>
#include <numeric>

namespace {

// Qt 6.4's sort keys keep case differences even on a case-insensitive collator (only compare()
// drops them), so titles are case-folded before their key is taken.
QCollatorSortKey titleKey(const QCollator& collator, const QString& title) {
    return collator.sortKey(title.toCaseFolded());
}

// A serial that is not a number sorts after all numbers. Serials are short runs of ASCII digits,
// read here directly; anything else takes Qt's conversion.
qint64 serialKey(const QString& serial) {
    if (!serial.isEmpty() && serial.size() <= 18) {
        qint64 value = 0;
        qsizetype i = 0;
        for (; i < serial.size() && serial[i] >= u'0' && serial[i] <= u'9'; ++i)
            value = value * 10 + (serial[i].unicode() - u'0');
        if (i == serial.size())
            return value;
    }
    bool ok = false;
    const qint64 value = serial.toLongLong(&ok);
    return ok ? value : std::numeric_limits<qint64>::max();
}

} // namespace

SortState sortAfterHeaderClick(const SortState& current, int columnIndex) {
    return SortState{columnIndex - 1, 1 - current.SortOrder, true};
}

ItemListModel::ItemListModel(QObject* parent)
    : QAbstractTableModel(parent) {}

ItemListModel::~ItemListModel() = default;

int ItemListModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(shown_.size());
}

int ItemListModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant ItemListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || role != Qt::DisplayRole)
        return {};
    const FeedRow& row = rowAt(index.row());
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

void ItemListModel::sort(int column, Qt::SortOrder order) {
    setSortState(SortState{column, order == Qt::DescendingOrder ? 1 : 0, true});
}

void ItemListModel::clear() {
    beginResetModel();
    entries_.clear();
    titleKeys_.clear();
    shown_.clear();
    endResetModel();
}

void ItemListModel::appendRows(const QVector<FeedRow>& rows) {
    appendRows(QVector<FeedRow>(rows));
}

void ItemListModel::appendRows(QVector<FeedRow>&& rows) {
    if (rows.isEmpty())
        return;
    const int first = int(shown_.size());
    beginInsertRows({}, first, first + int(rows.size()) - 1);
    entries_.reserve(entries_.size() + size_t(rows.size()));
    shown_.reserve(entries_.size() + size_t(rows.size()));
    for (FeedRow& row : rows) {
        const std::optional<qint64> date = parseFeedDate(row.date);
        const qint64 serial = serialKey(row.serial);
        shown_.push_back(int(entries_.size()));
        entries_.push_back(Entry{std::move(row), serial, date.value_or(0), date.has_value()});
    }
    endInsertRows();
    if (sortState_.Sorted)
        orderRows();
}

void ItemListModel::setSortState(const SortState& state) {
    sortState_ = state;
    if (sortState_.Sorted)
        orderRows();
}

void ItemListModel::computeMissingTitleKeys() {
    if (titleKeys_.size() == entries_.size())
        return;
    const QCollator collator;
    titleKeys_.reserve(entries_.size());
    for (size_t i = titleKeys_.size(); i < entries_.size(); ++i)
        titleKeys_.push_back(titleKey(collator, entries_[i].row.title));
}

void ItemListModel::orderRows() {
    if (sortState_.SortKey == 1)
        computeMissingTitleKeys();
    Q_EMIT layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList before = persistentIndexList();
    std::vector<int> shownRowOfEntry(entries_.size());
    std::vector<int> entryOfPersistent;
    entryOfPersistent.reserve(size_t(before.size()));
    for (const QModelIndex& index : before)
        entryOfPersistent.push_back(shown_[size_t(index.row())]);

    std::iota(shown_.begin(), shown_.end(), 0);
    std::sort(shown_.begin(), shown_.end(), [this](int left, int right) { return shownBefore(left, right); });

    for (size_t row = 0; row < shown_.size(); ++row)
        shownRowOfEntry[size_t(shown_[row])] = int(row);
    QModelIndexList after;
    after.reserve(before.size());
    for (qsizetype i = 0; i < before.size(); ++i)
        after << index(shownRowOfEntry[size_t(entryOfPersistent[size_t(i)])], before[i].column());
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// Whether entry `left` is shown before entry `right`; rows with equal keys keep the order they were added in.
bool ItemListModel::shownBefore(int left, int right) const {
    const Entry& a = entries_[size_t(left)];
    const Entry& b = entries_[size_t(right)];
    const bool descending = sortState_.SortOrder == 1;
    int order = 0;
    switch (sortState_.SortKey) {
    case 0:
        order = a.serialKey < b.serialKey ? -1 : (a.serialKey > b.serialKey ? 1 : 0);
        break;
    case 1:
        order = titleKeys_[size_t(left)].compare(titleKeys_[size_t(right)]);
        break;
    default:
        if (a.dateParsed != b.dateParsed)
            return a.dateParsed;
        order = a.dateParsed ? (a.dateKey < b.dateKey ? -1 : (a.dateKey > b.dateKey ? 1 : 0))
                             : a.row.date.compare(b.row.date, Qt::CaseInsensitive);
        break;
    }
    if (order != 0)
        return descending ? order > 0 : order < 0;
    return left < right;
}
