/*
 * Keeps each control's design rectangle with a rule for each dimension, and works out its place
 * from these whenever the layout is given a new rectangle. setGeometry() starts from the design,
 * not from the current place, so repeated resizing adds up no error. The layout owns its items
 * until takeAt() hands one over; the widgets belong to their parent.
 */
#include "window/anchored_layout.h"

#include <QWidget>

#include <utility>

namespace {

// Where a control spanning [start, start + length) of the design stands when the window is `grown`
// pixels larger in that dimension: its new start and length.
std::pair<int, int> follow(AnchoredLayout::Follow how, int start, int length, int grown) {
    // With start 300, length 80 and grown 50: Start gives 300 and 80, End 350 and 80, Stretch 300
    // and 130.
    switch (how) {
    case AnchoredLayout::Follow::Start:
        return {start, length};
    case AnchoredLayout::Follow::End:
        return {start + grown, length};
    case AnchoredLayout::Follow::Stretch:
        break;
    }
    return {start, length + grown};
}

} // namespace

AnchoredLayout::AnchoredLayout(const QSize& designSize, QWidget* parent)
    : QLayout(parent)
    , designSize_(designSize) {
    setContentsMargins(0, 0, 0, 0);
}

AnchoredLayout::~AnchoredLayout() {
    for (const Placed& placed : std::as_const(placed_))
        delete placed.item;
}

void AnchoredLayout::add(QWidget* widget, Follow horizontally, Follow vertically) {
    // Read before addChildWidget(), which may give the widget a new parent and so move it to (0,
    // 0).
    const QRect design = widget->geometry();
    addChildWidget(widget);
    placed_.append({new QWidgetItem(widget), design, horizontally, vertically});
    invalidate();
}

void AnchoredLayout::addItem(QLayoutItem* item) {
    placed_.append({item, item->geometry(), Follow::Start, Follow::Start});
    invalidate();
}

QSize AnchoredLayout::sizeHint() const {
    return designSize_;
}

QSize AnchoredLayout::minimumSize() const {
    return designSize_;
}

void AnchoredLayout::setGeometry(const QRect& rect) {
    QLayout::setGeometry(rect);
    // Both differences are zero at the design's size, where each control lands exactly on its
    // design rectangle.
    const int wider = rect.width() - designSize_.width();
    const int taller = rect.height() - designSize_.height();
    for (const Placed& placed : std::as_const(placed_)) {
        const auto [left, width] = follow(placed.horizontally, placed.design.x(), placed.design.width(), wider);
        const auto [top, height] = follow(placed.vertically, placed.design.y(), placed.design.height(), taller);
        // Design places count from the layout's own corner, so a rect at (5, 5) shifts each
        // control by 5 both ways.
        const QRect place = QRect(left, top, width, height).translated(rect.topLeft());
        // Straight to the widget: a widget item would fit the place to the widget's size hints.
        if (QWidget* widget = placed.item->widget())
            widget->setGeometry(place);
        else
            placed.item->setGeometry(place);
    }
}

QLayoutItem* AnchoredLayout::itemAt(int index) const {
    return index >= 0 && index < placed_.size() ? placed_[index].item : nullptr;
}

QLayoutItem* AnchoredLayout::takeAt(int index) {
    if (index < 0 || index >= placed_.size())
        return nullptr;
    // The caller now owns the item, and later items move down one index.
    return placed_.takeAt(index).item;
}

int AnchoredLayout::count() const {
    return int(placed_.size());
}
