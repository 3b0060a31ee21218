#pragma once

#include <QLabel>

class QAbstractItemView;

// A short line of the program's own in a list's viewport, below its rows: what the list is waiting
// for ("Reading blog.example/feed.xml…") or why it holds no items. It takes no input, follows the
// rows as they come and go, and hides while its text is empty.
class ListLine : public QLabel {
    Q_OBJECT

public:
    explicit ListLine(QAbstractItemView* view);

    // Shows `text` below the rows; an empty text hides the line.
    void say(const QString& text);

protected:
    // Follows the viewport's size: it is laid out only when the window first shows.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void place();

    QAbstractItemView* view_;
};
