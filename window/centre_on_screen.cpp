/*
 * Centres the frame, title bar included, since move() sets the frame's corner; without a screen,
 * nothing moves.
 */
#include "window/centre_on_screen.h"

#include <QScreen>
#include <QWidget>

void centreOnScreen(QWidget* window) {
    if (const QScreen* screen = window->screen()) {
        QRect frame = window->frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        window->move(frame.topLeft());
    }
}
