/*
 * Opens a separate X connection, creates one window on it and records the key and button events
 * the server sends there. The constructor sets the window's properties and maps it. pump() then
 * moves waiting events into two lists, which clear() empties and receivedV() searches. Nothing
 * reads events in the background, so a caller has to pump before it looks at the lists. The window
 * id stays 0 when the connection fails, and the other methods take that as the sign that there is
 * no window.
 */
#include "KeyTargetWindow.h"

#include <QElapsedTimer>
#include <QThread>
#include <X11/keysym.h>
#include <algorithm>
#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xcb_keysyms.h>

KeyTargetWindow::KeyTargetWindow(
    const QByteArray &instance, const QByteArray &className, const QRect &geometry)
{
    int screenNumber = 0;
    m_connection = xcb_connect(nullptr, &screenNumber);
    // xcb_connect returns a connection object even on failure, so the error has to be asked for.
    // Returning here leaves m_window and m_symbols at zero, and the destructor then only
    // disconnects.
    if (xcb_connection_has_error(m_connection))
        return;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // The screen number comes from the display name: for ":0.1" it is 1, and the iterator moves on
    // once from the first screen.
    for (int i = 0; i < screenNumber; ++i)
        xcb_screen_next(&screens);
    const xcb_screen_t *screen = screens.data;

    m_window = xcb_generate_id(m_connection);
    const uint32_t values[] = { screen->white_pixel,
        XCB_EVENT_MASK_KEY_PRESS | XCB_EVENT_MASK_KEY_RELEASE | XCB_EVENT_MASK_BUTTON_PRESS
            | XCB_EVENT_MASK_FOCUS_CHANGE };
    xcb_create_window(m_connection, XCB_COPY_FROM_PARENT, m_window, screen->root, int16_t(geometry.x()),
        int16_t(geometry.y()), uint16_t(geometry.width()), uint16_t(geometry.height()), 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, XCB_CW_BACK_PIXEL | XCB_CW_EVENT_MASK, values);

    // WM_CLASS is two strings, each ended by a zero byte: "a" and "Bc" give the five bytes a, 0,
    // B, c, 0. The size passed below counts both zeros.
    const QByteArray wmClass = instance + '\0' + className + '\0';
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8,
        uint32_t(wmClass.size()), wmClass.constData());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 8,
        uint32_t(className.size()), className.constData());
    // WM_HINTS with InputHint: the window takes the focus when the window manager gives it.
    const uint32_t hints[9] = { 1, 1, 0, 0, 0, 0, 0, 0, 0 };
    xcb_change_property(
        m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_HINTS, XCB_ATOM_WM_HINTS, 32, 9, hints);
    // WM_NORMAL_HINTS with USPosition and USSize, so the window manager keeps the geometry.
    uint32_t sizeHints[18] = {};
    sizeHints[0] = 1 | 2;
    sizeHints[1] = uint32_t(geometry.x());
    sizeHints[2] = uint32_t(geometry.y());
    sizeHints[3] = uint32_t(geometry.width());
    sizeHints[4] = uint32_t(geometry.height());
    xcb_change_property(m_connection, XCB_PROP_MODE_REPLACE, m_window, XCB_ATOM_WM_NORMAL_HINTS,
        XCB_ATOM_WM_SIZE_HINTS, 32, 18, sizeHints);
    // Mapping comes after the properties because the server handles one connection's requests in
    // order; the window manager finds them all set when it learns of the window.
    xcb_map_window(m_connection, m_window);
    xcb_flush(m_connection);
    m_symbols = xcb_key_symbols_alloc(m_connection);
}

KeyTargetWindow::~KeyTargetWindow()
{
    if (m_symbols)
        xcb_key_symbols_free(m_symbols);
    if (m_window) {
        xcb_destroy_window(m_connection, m_window);
        // This needs the connection, so it comes before the disconnect. Its first reply also
        // forces out the buffered destroy request.
        waitUntilUnmanaged();
    }
    xcb_disconnect(m_connection);
}

// The next connection gets the same window ids; the window manager must be done with this window
// first, or it takes the next window for this one.
void KeyTargetWindow::waitUntilUnmanaged()
{
    const char name[] = "_NET_CLIENT_LIST";
    // With only_if_exists set, a name that no client has ever interned gives XCB_ATOM_NONE. No
    // window manager keeps such a list then, and there is nothing to wait for.
    xcb_intern_atom_reply_t *atom = xcb_intern_atom_reply(
        m_connection, xcb_intern_atom(m_connection, true, sizeof name - 1, name), nullptr);
    const xcb_atom_t clientList = atom ? atom->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(atom);
    if (clientList == XCB_ATOM_NONE)
        return;
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    QElapsedTimer waited;
    waited.start();
    // After about two seconds the wait gives up without an error, so a stuck window manager cannot
    // hang the destructor.
    while (!waited.hasExpired(2000)) {
        xcb_get_property_reply_t *reply = xcb_get_property_reply(m_connection,
            xcb_get_property(m_connection, false, root, clientList, XCB_ATOM_WINDOW, 0, 1024), nullptr);
        bool listed = false;
        if (reply && reply->format == 32) {
            const auto *windows = static_cast<const xcb_window_t *>(xcb_get_property_value(reply));
            // The length is in bytes and each id takes four: 12 bytes are 3 windows. A failed
            // reply or an absent property skips this block and counts as not listed.
            const int count = xcb_get_property_value_length(reply) / 4;
            listed = std::find(windows, windows + count, m_window) != windows + count;
        }
        std::free(reply);
        if (!listed)
            return;
        QThread::msleep(5);
    }
}

void KeyTargetWindow::pump()
{
    if (!m_window)
        return;
    xcb_flush(m_connection);
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        // The top bit marks events sent by another client with SendEvent. Masking it off treats
        // them like the server's own: 0x82 becomes 2, a key press.
        switch (event->response_type & 0x7f) {
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            // Press and release events share one layout, so this cast serves both.
            const auto *key = reinterpret_cast<xcb_key_press_event_t *>(event);
            // Column 0 ignores the modifiers: Shift+V is stored as XK_v with the Shift bit in the
            // state.
            m_keys.append({ (event->response_type & 0x7f) == XCB_KEY_PRESS,
                xcb_key_symbols_get_keysym(m_symbols, key->detail, 0), key->state });
            break;
        }
        case XCB_BUTTON_PRESS: {
            const auto *button = reinterpret_cast<xcb_button_press_event_t *>(event);
            m_clicks.append(QPoint(button->root_x, button->root_y));
            break;
        }
        default:
            break;
        }
        std::free(event);
    }
}

void KeyTargetWindow::clear()
{
    // Events that have already arrived are read first, or they would turn up in the lists at the
    // next pump().
    pump();
    m_keys.clear();
    m_clicks.clear();
}

bool KeyTargetWindow::receivedV(quint16 modifiers) const
{
    // Other bits, such as Caps Lock, are masked out before the comparison. Control with Mod2 is
    // 0x14; masked with 0x45 it leaves 0x04, which equals Control alone. Control with Shift leaves
    // 0x05 and does not match.
    constexpr quint16 watched = XCB_MOD_MASK_SHIFT | XCB_MOD_MASK_CONTROL | XCB_MOD_MASK_4;
    for (const Key &key : m_keys) {
        if (key.press && key.keysym == XK_v && (key.state & watched) == modifiers)
            return true;
    }
    return false;
}
