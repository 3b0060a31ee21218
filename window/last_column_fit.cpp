#include "window/last_column_fit.h"

#include <QEvent>
#include <QHeaderView>
#include <QTreeView>

#include <algorithm>

LastColumnFit::LastColumnFit(QTreeView* view)
    : QObject(view)
    , view_(view)
    , fullWidth_(view->columnWidth(view->header()->count() - 1)) {
    view->viewport()->installEventFilter(this);
}

bool LastColumnFit::eventFilter(QObject* watched, QEvent* event) {
    if (watched == view_->viewport() && event->type() == QEvent::Resize)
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
