#pragma once

#include <QObject>

class QTreeView;

// Keeps the columns of a tree view across its viewport: one column, the filling one, takes the width
// that the others leave. It gets the room a wider view brings, and gives up what a vertical scroll bar
// or a column the user widens takes, so that no horizontal scroll bar comes with them. It is never
// narrower than its own minimum nor than the width the user last dragged it to: a user who widens it
// past the view gets a horizontal scroll bar.
class FillingColumn final : public QObject {
    Q_OBJECT

public:
    // Fits `column` of view from now on, never narrower than `minimum` (nor the header's minimum).
    FillingColumn(QTreeView* view, int column, int minimum = 0);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void sectionResized(int column, int newWidth);
    void fit();

    QTreeView* view_;
    QObject* viewport_;
    int column_;
    int minimum_;
    // The width the user gave the column last.
    int usersWidth_ = 0;
    bool fitting_ = false;
};
