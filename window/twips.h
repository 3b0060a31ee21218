#pragma once

#include <QRect>

// Both windows were laid out in twips; at 15 twips per pixel this gives their places in pixels.
// Every place is a whole number of pixels; the item list's column widths are not, and rounding
// them down keeps its three columns inside the list, without a horizontal scroll bar.
constexpr int px(int twips) {
    return twips / 15;
}

inline QRect twipsRect(int left, int top, int width, int height) {
    return {px(left), px(top), px(width), px(height)};
}
