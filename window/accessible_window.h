#pragma once

#include <QAccessibleWidget>

// What screen readers are told of a window that keeps some of its child widgets out of their tree:
// holders of data that the window never shows, and parts of a control whose name another part
// already says. The window's other children are its accessible children, as for any widget.
class AccessibleWindow final : public QAccessibleWidget {
public:
    // Gives `window` this interface. Called before anything asks for the window's interface, which is
    // made once.
    static void install(QWidget* window);
    // Leaves `child`, a child widget of such a window, and everything in it, out of the tree.
    static void leaveOut(QWidget* child);

    explicit AccessibleWindow(QWidget* window);

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;

private:
    QList<QWidget*> keptChildren() const;
};
