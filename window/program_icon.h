#pragma once

#include <QIcon>

// The program's icon: "tovrin" from the desktop's icon theme where the program is installed, so that
// the window, its tray icon and its desktop entry look alike and a theme may restyle it; otherwise the
// same artwork compiled into the program, at every size it is drawn at.
QIcon programIcon();
