#include "window/change_message.h"

#include "reader/feed_date.h"
#include "reader/feed_rows.h"

#include <QSet>

#include <algorithm>
#include <vector>

namespace {

constexpr int titlesShown = 3;
// A title longer than this is cut, so that one item cannot fill the desktop's notification.
constexpr int longestTitle = 120;

QString keyOf(const FeedRow& row) {
    if (!row.link.isEmpty())
        return QStringLiteral("link:") + row.link;
    return QStringLiteral("item:") + row.title + QChar(0) + row.date;
}

bool isItem(const FeedRow& row) {
    return row.serial != feedUnavailableText();
}

// The rows by date, latest first; each date is read once, as a feed may bring thousands of rows.
QVector<FeedRow> newestFirst(const QVector<FeedRow>& rows) {
    struct Dated {
        std::optional<qint64> date;
        qsizetype index;
    };
    std::vector<Dated> order;
    order.reserve(size_t(rows.size()));
    for (qsizetype i = 0; i < rows.size(); ++i)
        order.push_back({parseFeedDate(rows[i].date), i});
    std::stable_sort(order.begin(), order.end(), [](const Dated& left, const Dated& right) {
        if (left.date && right.date)
            return *left.date > *right.date;
        return left.date.has_value() && !right.date.has_value();
    });
    QVector<FeedRow> sorted;
    sorted.reserve(rows.size());
    for (const Dated& entry : order)
        sorted.append(rows[entry.index]);
    return sorted;
}

QString shownTitle(const FeedRow& row, bool markup) {
    QString title = row.title.simplified();
    if (title.isEmpty())
        title = QStringLiteral("(no title)");
    if (title.size() > longestTitle)
        title = title.left(longestTitle - 1) + QChar(0x2026);
    return markup ? title.toHtmlEscaped() : title;
}

} // namespace

QVector<FeedRow> newRows(const QVector<FeedRow>& listed, const QVector<FeedRow>& shown) {
    QSet<QString> known;
    known.reserve(shown.size());
    for (const FeedRow& row : shown)
        known.insert(keyOf(row));
    QVector<FeedRow> rows;
    for (const FeedRow& row : listed) {
        // A feed that lists one item twice tells of it once.
        if (isItem(row) && !known.contains(keyOf(row))) {
            known.insert(keyOf(row));
            rows.append(row);
        }
    }
    return rows;
}

ChangeMessage changeMessage(const QString& blogTitle, const QVector<FeedRow>& rows, bool markup) {
    ChangeMessage message;
    message.summary = blogTitle.isEmpty() ? QStringLiteral("Tovrin RSS") : blogTitle;
    if (rows.isEmpty()) {
        message.body = QStringLiteral("The feed has changed, with no new items.");
        return message;
    }
    const QVector<FeedRow> sorted = newestFirst(rows);
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(titlesShown, sorted.size()); ++i)
        lines << shownTitle(sorted[i], markup);
    if (sorted.size() > titlesShown)
        lines << QStringLiteral("and %1 more").arg(sorted.size() - titlesShown);
    message.body = lines.join(u'\n');
    message.link = sorted.first().link;
    return message;
}
