#include "window/change_message.h"

#include "feed/feed_date.h"

#include <QSet>
#include <QTextBoundaryFinder>

#include <algorithm>
#include <vector>

namespace {

constexpr int titlesShown = 3;
// A title longer than this is cut, so that one item cannot fill the desktop's notification.
constexpr int longestTitle = 120;

// A link as it identifies its item: the scheme and the host name no one by their case, so they are
// compared in lower case; the rest (user, port, path, query) stays as written, a path that differs
// only in case being another page.
QString linkIdentity(const QString& link) {
    const qsizetype colon = link.indexOf(u':');
    if (colon <= 0 || !link.at(0).isLetter())
        return link;
    for (qsizetype i = 1; i < colon; ++i) {
        const QChar c = link.at(i);
        if (!c.isLetterOrNumber() && c != u'+' && c != u'-' && c != u'.')
            return link;
    }
    QString identity = link.left(colon).toLower() + link.mid(colon);
    if (!QStringView(identity).mid(colon + 1).startsWith(u"//"))
        return identity;
    const qsizetype authorityStart = colon + 3;
    qsizetype authorityEnd = authorityStart;
    while (authorityEnd < identity.size() && !QStringView(u"/?#").contains(identity.at(authorityEnd)))
        ++authorityEnd;
    // The user's part before an "@" keeps its case.
    const qsizetype hostStart = std::max(authorityStart, identity.lastIndexOf(u'@', authorityEnd - 1) + 1);
    identity.replace(hostStart, authorityEnd - hostStart, identity.mid(hostStart, authorityEnd - hostStart).toLower());
    return identity;
}

QString keyOf(const ShownRow& row) {
    if (!row.link.isEmpty())
        return QStringLiteral("link:") + linkIdentity(row.link);
    return QStringLiteral("item:") + row.title + QChar(0) + row.date;
}

QString textOf(std::string_view utf8) {
    return QString::fromUtf8(utf8.data(), qsizetype(utf8.size()));
}

// The rows by date, latest first; each date is read once, as a feed may bring thousands of rows.
QVector<ShownRow> newestFirst(const QVector<ShownRow>& rows) {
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
    QVector<ShownRow> sorted;
    sorted.reserve(rows.size());
    for (const Dated& entry : order)
        sorted.append(rows[entry.index]);
    return sorted;
}

// The length of the longest start of text of at most `limit` code units that ends between two
// characters as the reader sees them (grapheme clusters): a cut never splits a surrogate pair, an
// emoji sequence or a letter from its accents.
qsizetype wholeCharactersWithin(const QString& text, qsizetype limit) {
    QTextBoundaryFinder boundaries(QTextBoundaryFinder::Grapheme, text);
    boundaries.setPosition(limit);
    if (boundaries.isAtBoundary())
        return limit;
    return std::max<qsizetype>(boundaries.toPreviousBoundary(), 0);
}

QString shownTitle(const ShownRow& row, bool markup) {
    QString title = row.title.simplified();
    if (title.isEmpty())
        title = QStringLiteral("(no title)");
    if (title.size() > longestTitle)
        title = title.left(wholeCharactersWithin(title, longestTitle - 1)) + QChar(0x2026);
    return markup ? title.toHtmlEscaped() : title;
}

} // namespace

QVector<ShownRow> newRows(const FeedRows& listed, const QVector<ShownRow>& shown) {
    QSet<QString> known;
    known.reserve(shown.size());
    for (const ShownRow& row : shown)
        known.insert(keyOf(row));
    QVector<ShownRow> rows;
    for (const FeedRow& listedRow : listed) {
        const ShownRow row{QString::number(listedRow.serial), textOf(listedRow.title), textOf(listedRow.date),
                           textOf(listedRow.link)};
        // A feed that lists one item twice tells of it once.
        if (!known.contains(keyOf(row))) {
            known.insert(keyOf(row));
            rows.append(row);
        }
    }
    return rows;
}

ChangeMessage changeMessage(const QString& blogTitle, const QVector<ShownRow>& rows, bool markup) {
    ChangeMessage message;
    message.summary = blogTitle.isEmpty() ? QStringLiteral("Tovrin RSS") : blogTitle;
    if (rows.isEmpty()) {
        message.body = QStringLiteral("The feed has changed, with no new items.");
        return message;
    }
    const QVector<ShownRow> sorted = newestFirst(rows);
    QStringList lines;
    for (qsizetype i = 0; i < std::min<qsizetype>(titlesShown, sorted.size()); ++i)
        lines << shownTitle(sorted[i], markup);
    if (sorted.size() > titlesShown)
        lines << QStringLiteral("and %1 more").arg(sorted.size() - titlesShown);
    message.body = lines.join(u'\n');
    message.link = sorted.first().link;
    return message;
}
