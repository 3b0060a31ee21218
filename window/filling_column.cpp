/*
 * Recomputes one column's width from what the other visible columns leave, whenever the viewport
 * or another column is resized. A resize of the column itself is kept as a lower bound for later
 * fits.
 */
#include "window/filling_column.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

FillingColumn::FillingColumn(QTreeView* view, int column, int minimum)
    : QObject(view)
    , view_(view)
    , viewport_(view->viewport())
    , column_(column)
    , minimum_(minimum) {
    viewport_->installEventFilter(this);
    connect(view->header(), &QHeaderView::sectionResized, this,
            [this](int section, int, int newWidth) { sectionResized(section, newWidth); });
}

bool FillingColumn::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the pointer kept, not asked of the view: the viewport still has events while
    // the view is being destroyed.
    if (event->type() == QEvent::Resize && watched == viewport_)
        fit();
    return QObject::eventFilter(watched, event);
}

void FillingColumn::sectionResized(int column, int newWidth) {
    // Setting the width in fit() emits sectionResized at once; without this check the fitted width
    // would be taken for the user's, and the column could not shrink again.
    if (fitting_)
        return;
    if (column == column_)
        usersWidth_ = newWidth;
    else
        fit();
}

void FillingColumn::fit() {
    const QHeaderView* header = view_->header();
    if (column_ >= header->count())
        return;
    int others = 0;
    for (int column = 0; column < header->count(); ++column)
        if (column != column_ && !header->isSectionHidden(column))
            others += header->sectionSize(column);
    const int room = view_->viewport()->width() - others;
    fitting_ = true;
    // With a viewport of 500 and others of 300, room is 200; a user's width of 250 wins, and the
    // columns overflow by 50.
    view_->setColumnWidth(column_, std::max({header->minimumSectionSize(), minimum_, usersWidth_, room}));
    fitting_ = false;
}
