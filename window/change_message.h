#pragma once

#include "feed/feed_row.h"
#include "feed/shown_row.h"

#include <QString>
#include <QVector>

// The rows of a new listing that the list does not show yet, in the listing's order, their texts
// whole. A row is known by its link (its scheme and host in any case, the rest as written), or by its
// title and date when it has no link.
QVector<ShownRow> newRows(const FeedRows& listed, const QVector<ShownRow>& shown);

// What the user is told about a change of the feed.
struct ChangeMessage {
    QString summary;
    // Up to three titles, newest first, one a line, then "and N more".
    QString body;
    // The newest new item's link as the feed gives it; empty when there is none.
    QString link;
};

// The message for a change that brought `rows`: the summary is the blog's title. The newest row is
// the one with the latest date; rows whose dates do not read keep their feed order after the dated
// ones. With `markup`, for a service that renders markup in the body, the titles are escaped so that
// they show as the feed wrote them. Long titles are cut between whole characters.
ChangeMessage changeMessage(const QString& blogTitle, const QVector<ShownRow>& rows, bool markup);
