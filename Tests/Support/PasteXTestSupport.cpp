/*
 * Asks the X server about focus, windows and held keys, and sends it fake input, all over the
 * connection Qt already has open. Each query sends a request and blocks for its reply, so the
 * answer is the server's state at that moment. makeActive() combines such a query with the event
 * loop to wait for a change of focus. The functions need a running QGuiApplication on the xcb
 * platform.
 */
#include "PasteXTestSupport.h"

#include "KeyTargetWindow.h"
#include "X11Windows.h"

#include <QGuiApplication>
#include <cstdlib>
#include <memory>

#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>
#include <xcb/xtest.h>

namespace {

// xcb allocates replies with malloc, so they must go back through free and not delete.
struct FreeDeleter
{
    void operator()(void *p) const { std::free(p); }
};
template <typename T> using Reply = std::unique_ptr<T, FreeDeleter>;

xcb_connection_t *connection()
{
    return qGuiApp->nativeInterface<QNativeInterface::QX11Application>()->connection();
}

xcb_window_t rootWindow()
{
    return xcb_setup_roots_iterator(xcb_get_setup(connection())).data->root;
}

} // namespace

bool makeActive(const KeyTargetWindow &window)
{
    // The active window and the input focus are separate pieces of state, so both must name the
    // window. It gets 500 ms to become active by itself; then activation is requested and another
    // 1500 ms allowed.
    X11Windows windows;
    const auto isActive
        = [&] { return windows.activeWindow() == window.id() && XProbe::inputFocus() == window.id(); };
    if (processUntil(isActive, 500))
        return true;
    windows.activate(window.id());
    return processUntil(isActive, 1500);
}

namespace XProbe {

quint32 inputFocus()
{
    Reply<xcb_get_input_focus_reply_t> reply(
        xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
    return reply ? reply->focus : 0;
}

bool isViewable(quint32 window)
{
    Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), window), nullptr));
    // Viewable means that the window and all its ancestors are mapped; a mapped window in an
    // unmapped parent does not count.
    return reply && reply->map_state == XCB_MAP_STATE_VIEWABLE;
}

bool isOverrideRedirect(quint32 window)
{
    Reply<xcb_get_window_attributes_reply_t> reply(xcb_get_window_attributes_reply(
        connection(), xcb_get_window_attributes(connection(), window), nullptr));
    return reply && reply->override_redirect;
}

QRect rootGeometry(quint32 window)
{
    Reply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(connection(), xcb_get_geometry(connection(), window), nullptr));
    // The geometry reply gives a position relative to the parent, which may be a window manager's
    // frame. Translating (0, 0) to the root gives the real place: a window at (5, 20) in a frame
    // at (100, 100) yields (105, 120).
    Reply<xcb_translate_coordinates_reply_t> origin(xcb_translate_coordinates_reply(
        connection(), xcb_translate_coordinates(connection(), window, rootWindow(), 0, 0), nullptr));
    if (!geometry || !origin)
        return {};
    return QRect(origin->dst_x, origin->dst_y, geometry->width, geometry->height);
}

quint32 windowAt(const QPoint &rootPosition)
{
    const xcb_window_t root = rootWindow();
    xcb_window_t window = root;
    while (true) {
        // Each round asks which child of `window` contains the point and goes one level down,
        // until there is none. If not even the root has a child there, the result is 0.
        Reply<xcb_translate_coordinates_reply_t> reply(xcb_translate_coordinates_reply(connection(),
            xcb_translate_coordinates(
                connection(), root, window, int16_t(rootPosition.x()), int16_t(rootPosition.y())),
            nullptr));
        if (!reply || reply->child == XCB_WINDOW_NONE)
            return window == root ? 0 : window;
        window = reply->child;
    }
}

bool anyModifierHeld()
{
    Reply<xcb_get_modifier_mapping_reply_t> mapping(
        xcb_get_modifier_mapping_reply(connection(), xcb_get_modifier_mapping(connection()), nullptr));
    Reply<xcb_query_keymap_reply_t> keymap(
        xcb_query_keymap_reply(connection(), xcb_query_keymap(connection()), nullptr));
    const xcb_keycode_t *codes = xcb_get_modifier_mapping_keycodes(mapping.get());
    for (int i = 0; i < xcb_get_modifier_mapping_keycodes_length(mapping.get()); ++i) {
        // The keymap holds one bit for each of 256 keycodes: keycode 50 is bit 2 of byte 6. A zero
        // code is an unused slot in the modifier table.
        if (codes[i] && (keymap->keys[codes[i] / 8] & (1 << (codes[i] % 8))))
            return true;
    }
    return false;
}

void pressKey(quint32 keysym, bool press)
{
    xcb_key_symbols_t *symbols = xcb_key_symbols_alloc(connection());
    xcb_keycode_t *codes = xcb_key_symbols_get_keycode(symbols, keysym);
    // A keysym without a keycode in the current layout sends nothing. Otherwise the first keycode
    // is used, and a press keeps the key down until a matching release is sent.
    if (codes && codes[0] != XCB_NO_SYMBOL) {
        xcb_test_fake_input(connection(), press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, codes[0], XCB_CURRENT_TIME,
            XCB_WINDOW_NONE, 0, 0, XCB_NONE);
    }
    std::free(codes);
    xcb_key_symbols_free(symbols);
    // The reply itself is not used. Waiting for it flushes the requests and ensures the server has
    // processed the fake input before this returns.
    std::free(xcb_get_input_focus_reply(connection(), xcb_get_input_focus(connection()), nullptr));
}

void click(const QPoint &rootPosition)
{
    xcb_connection_t *c = connection();
    // The pointer moves first because the button events carry no position of their own; they
    // happen wherever the pointer is.
    xcb_test_fake_input(c, XCB_MOTION_NOTIFY, 0, XCB_CURRENT_TIME, rootWindow(), int16_t(rootPosition.x()),
        int16_t(rootPosition.y()), XCB_NONE);
    xcb_test_fake_input(c, XCB_BUTTON_PRESS, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, XCB_NONE);
    xcb_test_fake_input(c, XCB_BUTTON_RELEASE, 1, XCB_CURRENT_TIME, XCB_WINDOW_NONE, 0, 0, XCB_NONE);
    std::free(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

} // namespace XProbe
