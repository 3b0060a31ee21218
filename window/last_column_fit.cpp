#include "window/last_column_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

LastColumnFit::LastColumnFit(QTreeView* view)
    : QObject(view)
    , view_(view)
    , viewport_(view->viewport())
    , fullWidth_(view->columnWidth(view->header()->count() - 1)) {
    viewport_->installEventFilter(this);
}

bool LastColumnFit::eventFilter(QObject* watched, QEvent* event) {
    // Compared with the pointer kept, not asked of the view: the viewport still has events while
    // the view is being destroyed.
    if (event->type() == QEvent::Resize && watched == viewport_)
        fit();
    return QObject::eventFilter(watched, event);
}

void LastColumnFit::fit() {
    QHeaderView* header = view_->header();
    const int last = header->count() - 1;
    if (last < 0)
        return;
    int others = 0;
    for (int column = 0; column < last; ++column)
        others += header->sectionSize(column);
    const int room = view_->viewport()->width() - others;
    view_->setColumnWidth(last, std::max(header->minimumSectionSize(), std::min(fullWidth_, room)));
}
