#pragma once

#include "window/tray_icon.h"

// How a tray notification is decoded. The shell reports a mouse action on the icon as the mouse
// message's number; the window runtime hands that number over as the pointer's X position, in
// the window's scale units.
namespace tray {

// The window's scale mode when positions are in pixels.
constexpr int ScaleModePixels = 3;

// Mouse-message numbers of the notification.
constexpr int MouseMove = 512;
constexpr int LeftButtonUp = 514;
constexpr int LeftButtonDoubleClick = 515;
constexpr int RightButtonUp = 517;
constexpr int MiddleButtonUp = 520;

enum class Action {
    Nothing,
    // Normal state, to the front, shown.
    Restore,
    // To the front only; state and visibility stay.
    BringToFront,
};

// The mouse-message number carried by X: X itself in pixel scale mode, otherwise X divided by the
// twips per pixel; rounded half to even. A value that is no 32-bit integer gives 0.
int messageNumber(double x, int scaleMode, double twipsPerPixelX);

// What the window does for a mouse-message number: 515 restores, 517 brings to the front.
Action actionFor(int message);

// The mouse-message number that stands for a Qt activation. A single click (all that
// StatusNotifierItem trays report) counts as a double click while the window is hidden, so
// the window can always come back.
int messageFor(TrayActivation activation, bool windowHidden);

} // namespace tray
