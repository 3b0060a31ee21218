#include "window/x11_window_state.h"

#include <QGuiApplication>
#include <QWindow>

#include <xcb/xcb.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <memory>

namespace {

// WM_HINTS is nine 32-bit fields (ICCCM 4.1.2.4): flags, input, initial state, icon pixmap, icon
// window, icon x and y, icon mask, window group. The state hint flag says the initial state is set.
using WmHints = std::array<quint32, 9>;
constexpr int flagsField = 0;
constexpr int initialStateField = 2;
constexpr quint32 stateHintFlag = 1u << 1;
constexpr quint32 normalState = 1;

WmHints currentHints(xcb_connection_t* connection, xcb_window_t window) {
    WmHints hints{};
    const xcb_get_property_cookie_t cookie =
        xcb_get_property(connection, 0, window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 0, hints.size());
    const std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection, cookie, nullptr), &std::free);
    if (reply && reply->format == 32 && reply->type == XCB_ATOM_WM_HINTS) {
        const auto* fields = static_cast<const quint32*>(xcb_get_property_value(reply.get()));
        const int count = std::min<int>(xcb_get_property_value_length(reply.get()) / 4, hints.size());
        std::copy(fields, fields + count, hints.begin());
    }
    return hints;
}

} // namespace

void markNormalForNextMap(QWindow* window) {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    // The offscreen platform answers for X11 too, without a connection.
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (!connection || !window || !window->handle())
        return;
    const auto id = xcb_window_t(window->winId());
    WmHints hints = currentHints(connection, id);
    hints[flagsField] |= stateHintFlag;
    hints[initialStateField] = normalState;
    // On Qt's own connection: the window manager sees the new hints before the map that follows.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, hints.size(),
                        hints.data());
    xcb_flush(connection);
}
