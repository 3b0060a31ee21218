#include "reader/item_list_model.h"

#include "feed/feed_date.h"

#include <QCollator>
#include <QDateTime>
#include <QLocale>

#include <algorithm>
#include <limits>
#include <numeric>
#include <optional>
#include <string_view>

namespace {

// Qt 6.4's sort keys keep case differences even on a case-insensitive collator (only compare()
// drops them), so titles are case-folded before their key is taken.
QCollatorSortKey titleKey(const QCollator& collator, const QString& title) {
    return collator.sortKey(title.toCaseFolded());
}

QString fromUtf8(std::string_view text) {
    return QString::fromUtf8(text.data(), qsizetype(text.size()));
}

// The moment a date names. Dates are short ASCII as a rule and are widened here on the stack;
// anything else is decoded first.
std::optional<qint64> dateKey(std::string_view date) {
    char16_t wide[64];
    if (date.size() > std::size(wide))
        return parseFeedDate(fromUtf8(date));
    for (size_t i = 0; i < date.size(); ++i) {
        if (static_cast<unsigned char>(date[i]) >= 0x80)
            return parseFeedDate(fromUtf8(date));
        wide[i] = char16_t(date[i]);
    }
    return parseFeedDate(QStringView(wide, qsizetype(date.size())));
}

// A notice sorts after every serial.
qint64 serialKey(const FeedRow& row, int notice) {
    return notice >= 0 ? std::numeric_limits<qint64>::max() : row.serial;
}

// The text cut at `longest` characters, the last of them an ellipsis; only what is shown is decoded.
QString cutText(std::string_view text, qsizetype longest) {
    // A character takes at most four bytes, so a text of `longest` bytes is never cut.
    const size_t enough = size_t(4 * longest + 4);
    if (text.size() <= size_t(longest))
        return fromUtf8(text);
    QString painted = fromUtf8(text.substr(0, enough));
    if (painted.size() <= longest && text.size() <= enough)
        return painted;
    painted.truncate(longest - 1);
    if (!painted.isEmpty() && painted.back().isHighSurrogate())
        painted.chop(1);
    return painted + QChar(0x2026);
}

// A cell of feed text: painted cut, and tipped whole (itself cut) when the painted text is cut.
QVariant textCell(std::string_view text, int role) {
    if (role == Qt::ToolTipRole)
        return text.size() > size_t(longestPaintedText) ? cutText(text, longestTooltipText) : QVariant();
    return cutText(text, longestPaintedText);
}

// No date the list reads runs this long; a longer text is shown as it stands, never parsed for a paint.
constexpr size_t longestReadDate = 100;

// A date the list reads is shown in the user's locale and time zone, with the feed's own text as its
// tooltip; any other is shown as its text.
QVariant dateCell(std::string_view date, int role) {
    const std::optional<qint64> moment = date.size() <= longestReadDate ? dateKey(date) : std::nullopt;
    if (!moment)
        return textCell(date, role);
    if (role == Qt::ToolTipRole)
        return fromUtf8(date);
    return shownDate(*moment);
}

} // namespace

QString shownDate(qint64 moment) {
    return QLocale().toString(QDateTime::fromMSecsSinceEpoch(moment, Qt::LocalTime), QLocale::ShortFormat);
}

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
    if (!index.isValid())
        return {};
    if (role == Qt::AccessibleTextRole || role == Qt::AccessibleDescriptionRole)
        return index.column() == 1 ? spokenRow(entryAt(index.row()), role) : QVariant();
    if (role != Qt::DisplayRole && role != Qt::ToolTipRole)
        return {};
    const Entry& entry = entryAt(index.row());
    if (entry.notice >= 0) {
        const Notice& notice = notices_[size_t(entry.notice)];
        if (index.column() != 0)
            return QString();
        return role == Qt::ToolTipRole ? notice.toolTip : notice.text;
    }
    switch (index.column()) {
    case 0:
        return role == Qt::DisplayRole ? QString::number(entry.row.serial) : QVariant();
    case 1:
        return textCell(entry.row.title, role);
    default:
        return dateCell(entry.row.date, role);
    }
}

// The "Message" cell, where the list's current cell stays, tells a screen reader the whole row:
// the title as its name, then the date and the serial as its description. A notice says its text
// and its reason.
QVariant ItemListModel::spokenRow(const Entry& entry, int role) const {
    if (entry.notice >= 0) {
        const Notice& notice = notices_[size_t(entry.notice)];
        return role == Qt::AccessibleTextRole ? notice.text : notice.toolTip;
    }
    if (role == Qt::AccessibleTextRole)
        return cutText(entry.row.title, longestPaintedText);
    const QString serial = QStringLiteral("serial %1").arg(entry.row.serial);
    const QString date = dateCell(entry.row.date, Qt::DisplayRole).toString();
    return date.isEmpty() ? serial : date + QStringLiteral(", ") + serial;
}

ShownRow ItemListModel::rowAt(int row) const {
    const Entry& entry = entryAt(row);
    if (entry.notice >= 0)
        return ShownRow{notices_[size_t(entry.notice)].text, {}, {}, {}};
    return ShownRow{QString::number(entry.row.serial), fromUtf8(entry.row.title), fromUtf8(entry.row.date),
                    fromUtf8(entry.row.link)};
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
    dateKeys_.clear();
    shown_.clear();
    texts_.clear();
    notices_.clear();
    endResetModel();
}

void ItemListModel::appendRows(const FeedRows& rows) {
    if (rows.empty())
        return;
    texts_.push_back(rows.texts());
    // Straight into the list: a listing's rows are copied once.
    beginAppending(rows.size());
    for (const FeedRow& row : rows)
        appendEntry(Entry{row, -1});
    endAppending();
}

void ItemListModel::appendNotice(const QString& text, const QString& toolTip) {
    notices_.push_back({text, toolTip});
    beginAppending(1);
    appendEntry(Entry{FeedRow{}, int(notices_.size()) - 1});
    endAppending();
}

void ItemListModel::beginAppending(std::size_t count) {
    const int first = int(shown_.size());
    beginInsertRows({}, first, first + int(count) - 1);
    entries_.reserve(entries_.size() + count);
    shown_.reserve(entries_.size() + count);
}

void ItemListModel::appendEntry(Entry&& entry) {
    shown_.push_back(int(entries_.size()));
    entries_.push_back(std::move(entry));
}

void ItemListModel::endAppending() {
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
        titleKeys_.push_back(titleKey(collator, fromUtf8(entries_[i].row.title)));
}

void ItemListModel::computeMissingDateKeys() {
    dateKeys_.reserve(entries_.size());
    for (size_t i = dateKeys_.size(); i < entries_.size(); ++i)
        dateKeys_.push_back(dateKey(entries_[i].row.date));
}

void ItemListModel::orderRows() {
    if (sortState_.SortKey == 1)
        computeMissingTitleKeys();
    else if (sortState_.SortKey == 2)
        computeMissingDateKeys();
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
        order = serialKey(a.row, a.notice) < serialKey(b.row, b.notice)   ? -1
                : serialKey(a.row, a.notice) > serialKey(b.row, b.notice) ? 1
                                                                          : 0;
        break;
    case 1:
        order = titleKeys_[size_t(left)].compare(titleKeys_[size_t(right)]);
        break;
    default:
        const std::optional<qint64>& dateA = dateKeys_[size_t(left)];
        const std::optional<qint64>& dateB = dateKeys_[size_t(right)];
        if (dateA.has_value() != dateB.has_value())
            return dateA.has_value();
        order = dateA ? (*dateA < *dateB ? -1 : (*dateA > *dateB ? 1 : 0))
                      : fromUtf8(a.row.date).compare(fromUtf8(b.row.date), Qt::CaseInsensitive);
        break;
    }
    if (order != 0)
        return descending ? order > 0 : order < 0;
    return left < right;
}
