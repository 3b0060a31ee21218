#pragma once

#include <QLayout>
#include <QList>
#include <QRect>

// Places a window's controls where its design put them when the window has the design's size, and
// moves or stretches each one with the window's right and bottom edges as the window grows. The
// design pins every control to the pixel and lets some overlap by one, which box layouts would
// not keep; this keeps it exactly, and the design's size is the window's smallest.
class AnchoredLayout final : public QLayout {
    Q_OBJECT

public:
    // How a control follows one dimension of the window: it keeps its distance from the start edge
    // (left, top), from the end edge (right, bottom), or from both, stretching.
    enum class Follow { Start, End, Stretch };

    // The layout of parent, whose controls were placed for a window of designSize.
    AnchoredLayout(const QSize& designSize, QWidget* parent);
    ~AnchoredLayout() override;

    // Lays out widget from its current geometry, its place in the design.
    void add(QWidget* widget, Follow horizontally, Follow vertically);

    QSize sizeHint() const override;
    QSize minimumSize() const override;
    void setGeometry(const QRect& rect) override;
    // An item added without its followings keeps its place at the top left.
    void addItem(QLayoutItem* item) override;
    QLayoutItem* itemAt(int index) const override;
    QLayoutItem* takeAt(int index) override;
    int count() const override;

private:
    struct Placed {
        QLayoutItem* item;
        QRect design;
        Follow horizontally;
        Follow vertically;
    };

    QSize designSize_;
    QList<Placed> placed_;
};
