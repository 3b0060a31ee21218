#pragma once

#include <QObject>

class QTreeView;

// Keeps the columns of a tree view within its viewport: when the vertical scroll bar appears, the
// last column gives up the room it takes, so that no horizontal scroll bar comes with it; when the
// bar goes, the column gets its width back. The other columns keep the widths they have.
class LastColumnFit final : public QObject {
    Q_OBJECT

public:
    // Fits view's last column from now on; its current width is the width it returns to.
    explicit LastColumnFit(QTreeView* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void fit();

    QTreeView* view_;
    QObject* viewport_;
    int fullWidth_;
};
