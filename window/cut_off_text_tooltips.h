#pragma once

#include <QStyledItemDelegate>

// Draws cells as the standard delegate does; a cell whose text does not fit its column shows the
// whole text as its tooltip, and a cell that fits shows none (unless the model gives one).
class CutOffTextTooltips final : public QStyledItemDelegate {
    Q_OBJECT

public:
    using QStyledItemDelegate::QStyledItemDelegate;

    bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                   const QModelIndex& index) override;

    // Whether the display text of index is cut off when drawn with option.
    bool isCutOff(const QStyleOptionViewItem& option, const QModelIndex& index) const;
};
