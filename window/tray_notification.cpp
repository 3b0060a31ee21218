/*
 * Turns tray events into window actions by two routes. A mouse message that arrives as a pointer
 * position goes through messageNumber and then the int overload of actionFor. Qt's activation
 * kinds go straight to the other overload, which also weighs the window's state.
 */
#include "window/tray_notification.h"

#include <cmath>
#include <limits>

namespace tray {

int messageNumber(double x, int scaleMode, double twipsPerPixelX) {
    // At 15 twips per pixel, 7725 gives 515.
    const double position = scaleMode == ScaleModePixels ? x : x / twipsPerPixelX;
    // The default floating-point rounding mode rounds a half to the even neighbour.
    const double rounded = std::nearbyint(position);
    // The negated test also catches NaN, whose comparisons are all false; converting it to int
    // would be undefined.
    if (!(rounded >= std::numeric_limits<int>::min() && rounded <= std::numeric_limits<int>::max()))
        return 0;
    return static_cast<int>(rounded);
}

Action actionFor(int message) {
    switch (message) {
    case LeftButtonDoubleClick:
        return Action::Restore;
    case RightButtonUp:
        return Action::BringToFront;
    default:
        return Action::Nothing;
    }
}

Action actionFor(TrayActivation activation, Window window) {
    switch (activation) {
    case TrayActivation::DoubleClick:
        return Action::Restore;
    case TrayActivation::Context:
        return Action::BringToFront;
    case TrayActivation::Trigger:
        return window == Window::Active ? Action::HideToTray : Action::Restore;
    case TrayActivation::MiddleClick:
    case TrayActivation::Unknown:
        break;
    }
    return Action::Nothing;
}

} // namespace tray
