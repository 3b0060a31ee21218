#pragma once

#include <functional>

// Runs work to its end and returns only then, keeping the windows painting meanwhile; an exception
// that work throws is rethrown here. Every request of the program waits this way.
//
// Called on the GUI thread, work runs on a worker thread while the GUI thread waits in a loop that
// keeps the windows painting but runs none of the program's handlers:
//  - user input (mouse, keys, wheel, touch, shortcuts) is held back and arrives, in order, as soon as
//    the caller has returned to the event loop, like input typed into a busy program;
//  - ticks of timers that belong to non-widget objects (QTimer, QTimer::singleShot) are held back and
//    delivered once each (several ticks of one timer become one) when the caller has returned to the
//    event loop, so a tick never runs inside the handler that is waiting;
//  - requests to close a window and changes of a window's state (minimised, restored) are held back
//    the same way and delivered after the wait;
//  - painting, exposure, resizing and the widgets' own timers (cursor blink, animations) go on.
// Queued calls still run; a handler that can be reached by one (e.g. a tray activation forwarded
// from the D-Bus thread) asks isWaitingWhilePainting() and returns at once while it is true.
//
// A close of a primary window (not a dialog), a quit request (QEvent::Quit), the shortcut of an
// action marked with endsWaitsProperty and endWaitsEarly() call cancelWork once, on the GUI thread,
// while work still runs; cancelWork must make work end soon (the close or quit then follows at once).
//
// Called on any other thread, or without a QCoreApplication, work simply runs on the calling thread.
// Waits may nest; each holds back what arrives during it.
void waitWhilePainting(const std::function<void()>& work, const std::function<void()>& cancelWork = {});

// Set to true on an action (the program's Quit) whose shortcut, pressed during a wait, ends it early.
inline constexpr char endsWaitsProperty[] = "endsWaits";

// Asks every wait in progress to end its work early, as a close of the main window does; for a quit
// that arrives as a queued call (a tray menu on D-Bus). Does nothing outside a wait.
void endWaitsEarly();

// True while the GUI thread is inside waitWhilePainting.
bool isWaitingWhilePainting();
