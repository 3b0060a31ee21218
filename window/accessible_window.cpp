/*
 * Answers Qt's accessibility queries for windows that hide some child widgets. Two dynamic
 * properties carry the state: install() marks a window, which makes the factory build an
 * AccessibleWindow for it, and leaveOut() marks a child, which makes keptChildren() skip it.
 * Counting, indexing and looking up a child go through that one list, so their answers agree.
 */
#include "window/accessible_window.h"

#include <QFocusFrame>
#include <QVariant>

namespace {

const char* const leavesChildrenOut = "tovrinLeavesChildrenOut";
const char* const leftOut = "tovrinLeftOutOfAccessibility";

QAccessibleInterface* accessibleWindow(const QString&, QObject* object) {
    if (object && object->isWidgetType() && object->property(leavesChildrenOut).toBool())
        return new AccessibleWindow(static_cast<QWidget*>(object));
    // Null lets Qt go on to its other factories.
    return nullptr;
}

} // namespace

void AccessibleWindow::install(QWidget* window) {
    static const bool installed = (QAccessible::installFactory(accessibleWindow), true);
    Q_UNUSED(installed);
    window->setProperty(leavesChildrenOut, true);
}

void AccessibleWindow::leaveOut(QWidget* child) {
    child->setProperty(leftOut, true);
}

AccessibleWindow::AccessibleWindow(QWidget* window)
    : QAccessibleWidget(window, window->isWindow() ? QAccessible::Window : QAccessible::Client) {}

// As a widget's own interface counts its children, less those left out.
QList<QWidget*> AccessibleWindow::keptChildren() const {
    // Built afresh for each query, so children added, removed or marked since the last one count.
    QList<QWidget*> kept;
    for (QObject* object : widget()->children()) {
        auto* child = qobject_cast<QWidget*>(object);
        if (child && !child->isWindow() && !qobject_cast<QFocusFrame*>(child) && !child->property(leftOut).toBool())
            kept.append(child);
    }
    return kept;
}

int AccessibleWindow::childCount() const {
    return int(keptChildren().size());
}

QAccessibleInterface* AccessibleWindow::child(int index) const {
    const QList<QWidget*> kept = keptChildren();
    return index >= 0 && index < kept.size() ? QAccessible::queryAccessibleInterface(kept[index]) : nullptr;
}

int AccessibleWindow::indexOfChild(const QAccessibleInterface* child) const {
    if (!child)
        return -1;
    // A left-out widget is not in the list, and a non-widget object casts to null, which the list
    // never holds: both give -1.
    return int(keptChildren().indexOf(qobject_cast<QWidget*>(child->object())));
}
