#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// The platforms Qt is to try, in order, each as "name" or "name:options": the one -platform names,
// else those QT_QPA_PLATFORM lists, else the session's own (Wayland first in a Wayland session).
QStringList platformsToTry(const QStringList& arguments);

// Why none of those platforms can open its display, in one plain line ("no display could be opened:
// DISPLAY is not set"); nothing when one of them can. Qt aborts the program when no platform starts,
// so this is asked before Qt is. Only X11 and Wayland are tried here; any other platform (offscreen,
// vnc, ...) counts as one that opens.
std::optional<QString> noDisplayReason(const QStringList& arguments);
