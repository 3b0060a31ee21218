#pragma once

#include "window/tray_icon.h"

// How a tray notification is decoded. Qt reports an activation of the icon by its kind. A shell
// that reports a mouse action as the mouse message's number has the window runtime hand that
// number over as the pointer's X position, in the window's scale units.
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
    // Hidden to the tray, as a minimise hides it.
    HideToTray,
};

// How the main window stands when its tray icon is activated.
enum class Window {
    // Hidden in the tray.
    InTray,
    // On the screen, but another window has the focus.
    Shown,
    // On the screen with the focus.
    Active,
};

// The mouse-message number carried by X: X itself in pixel scale mode, otherwise X divided by the
// twips per pixel; rounded half to even. A value that is no 32-bit integer gives 0.
int messageNumber(double x, int scaleMode, double twipsPerPixelX);

// What the window does for a mouse-message number: 515 restores, 517 brings to the front.
Action actionFor(int message);

// What the window does for an activation as Qt reports it: a double click restores, a right click
// brings to the front. A single click (all that StatusNotifierItem trays report) toggles: it hides
// the active window to the tray, and restores it otherwise, so the window can always come back.
Action actionFor(TrayActivation activation, Window window);

} // namespace tray
