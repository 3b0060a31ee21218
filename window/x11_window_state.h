#pragma once

class QWindow;

// Has an X11 window that is off the screen mapped in the normal state next time, not minimised.
// Qt marks WM_HINTS "initial state: iconic" when it asks the window manager to minimise a window,
// and leaves the mark when the window is then hidden; some window managers (xfwm4) honour it when
// the window is shown again and minimise it at once, so that it never reaches the screen. Does
// nothing on other platforms and for a window that has no native window yet.
void markNormalForNextMap(QWindow* window);
