/*
 * Asks the X server about windows and sends requests to the window manager, blocking until each
 * answer or error check arrives. Both constructors end in init(), which finds the root window and
 * interns the atoms; when it leaves m_connection null, the public methods give none or false
 * without touching X. Reads go through property(), which has already checked type and format, so
 * its callers check just the length before they use the bytes. Requests to the window manager go
 * through sendToRoot(), whose success means that the server took the message, not that the window
 * manager acted on it.
 */
#include "X11Windows.h"
#include "XcbReply.h"

#include <QByteArrayList>
#include <QDeadlineTimer>
#include <QThread>
#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <xcb/xcb.h>

namespace {

using XcbReply::Reply;

// Waits for the answer to a request already sent. A failed request gives XCB_ATOM_NONE, which the
// methods below treat as a name they cannot use.
xcb_atom_t internAtom(xcb_connection_t *connection, xcb_intern_atom_cookie_t cookie)
{
    Reply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookie, nullptr));
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

// Sends without waiting, so several names can be under way at once. The false lets the server
// create a name it does not know yet, so a missing atom later means failure, not absence.
xcb_intern_atom_cookie_t requestAtom(xcb_connection_t *connection, const char *name)
{
    return xcb_intern_atom(connection, false, uint16_t(std::strlen(name)), name);
}

// The property's reply when it exists with the given type and format.
Reply<xcb_get_property_reply_t> property(xcb_connection_t *connection, xcb_window_t window, xcb_atom_t name,
    xcb_atom_t type, uint8_t format, uint32_t maxLongs)
{
    if (name == XCB_ATOM_NONE)
        return {};
    // The limit counts 4-byte units from offset 0: 1 reads one CARD32, 256 read 1024 bytes. A
    // longer value is cut without an error. For a property of another type the server answers with
    // the real type and no data, and for an absent one with type 0, which is why the reply is
    // checked as well.
    const auto cookie = xcb_get_property(connection, false, window, name, type, 0, maxLongs);
    Reply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type != type || reply->format != format)
        return {};
    return reply;
}

// Whether the reply of an atom list property holds `atom`.
bool lists(const Reply<xcb_get_property_reply_t> &atoms, xcb_atom_t atom)
{
    if (!atoms)
        return false;
    const auto *begin = static_cast<const xcb_atom_t *>(xcb_get_property_value(atoms.get()));
    // The length is in bytes and an atom takes four, so a 12-byte value is searched as three
    // atoms.
    const auto *end = begin + xcb_get_property_value_length(atoms.get()) / 4;
    return std::find(begin, end, atom) != end;
}

// A client message about `window` to the root window, where the window manager listens.
bool sendToRoot(xcb_connection_t *connection, xcb_window_t root, xcb_window_t window, xcb_atom_t type,
    std::initializer_list<uint32_t> data)
{
    // The whole event goes out as 32 bytes, so it is cleared first: data words the caller leaves
    // out are sent as 0. The event has room for five words, and `data` must not hold more.
    xcb_client_message_event_t event;
    std::memset(&event, 0, sizeof event);
    event.response_type = XCB_CLIENT_MESSAGE;
    event.format = 32;
    event.window = window;
    event.type = type;
    std::copy(data.begin(), data.end(), event.data.data32);
    // The window manager selects these substructure events on the root window; with this mask the
    // message reaches it although `window` belongs to another client.
    const auto cookie = xcb_send_event_checked(connection, false, root,
        XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
        reinterpret_cast<const char *>(&event));
    // The check waits for the server, so an error such as a bad window is known here and does not
    // turn up later in the event queue.
    Reply<xcb_generic_error_t> error(xcb_request_check(connection, cookie));
    return !error;
}

} // namespace

X11Windows::X11Windows()
    : m_connection(XcbReply::applicationConnection())
{
    init(XcbReply::applicationScreen());
}

X11Windows::X11Windows(xcb_connection_t *connection, int screen)
    : m_connection(connection)
{
    init(screen);
}

void X11Windows::init(int screen)
{
    // A broken connection is treated like none, so the other methods need to test just the
    // pointer.
    if (!m_connection || xcb_connection_has_error(m_connection)) {
        m_connection = nullptr;
        return;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(m_connection));
    // Stops at the last screen when the number is too high: with two screens, 5 gives the root of
    // the second.
    for (int i = 0; i < screen && it.rem > 1; ++i)
        xcb_screen_next(&it);
    if (!it.data) {
        m_connection = nullptr;
        return;
    }
    m_screen = screen;
    m_root = it.data->root;
    // All requests are sent before the first reply is awaited, so the ten atoms cost one round
    // trip. Pairing each request with its reply would cost ten.
    const auto active = requestAtom(m_connection, "_NET_ACTIVE_WINDOW");
    const auto pid = requestAtom(m_connection, "_NET_WM_PID");
    const auto applicationId = requestAtom(m_connection, "_GTK_APPLICATION_ID");
    const auto utf8String = requestAtom(m_connection, "UTF8_STRING");
    const auto supported = requestAtom(m_connection, "_NET_SUPPORTED");
    const auto state = requestAtom(m_connection, "_NET_WM_STATE");
    const auto sticky = requestAtom(m_connection, "_NET_WM_STATE_STICKY");
    const auto desktop = requestAtom(m_connection, "_NET_WM_DESKTOP");
    const auto requestExtents = requestAtom(m_connection, "_NET_REQUEST_FRAME_EXTENTS");
    const auto extents = requestAtom(m_connection, "_NET_FRAME_EXTENTS");
    m_netActiveWindow = internAtom(m_connection, active);
    m_netWmPid = internAtom(m_connection, pid);
    m_gtkApplicationId = internAtom(m_connection, applicationId);
    m_utf8String = internAtom(m_connection, utf8String);
    m_netSupported = internAtom(m_connection, supported);
    m_netWmState = internAtom(m_connection, state);
    m_netWmStateSticky = internAtom(m_connection, sticky);
    m_netWmDesktop = internAtom(m_connection, desktop);
    m_netRequestFrameExtents = internAtom(m_connection, requestExtents);
    m_netFrameExtents = internAtom(m_connection, extents);
}

std::optional<X11Windows::WindowId> X11Windows::activeWindow() const
{
    if (!m_connection)
        return std::nullopt;
    const auto reply = property(m_connection, m_root, m_netActiveWindow, XCB_ATOM_WINDOW, 32, 1);
    // An empty property passes the type and format checks but has no window id to read.
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    const auto window = *static_cast<const xcb_window_t *>(xcb_get_property_value(reply.get()));
    // A window manager can leave the property in place with 0 in it when no window is active. The
    // root window is not a window to activate or ask about, so it counts as none too.
    if (window == XCB_WINDOW_NONE || window == m_root)
        return std::nullopt;
    return window;
}

bool X11Windows::hasCompositingManager() const
{
    if (!m_connection)
        return false;
    // The selection is named by screen: screen 0 gives _NET_WM_CM_S0.
    const QByteArray name = "_NET_WM_CM_S" + QByteArray::number(m_screen);
    // The true asks for the atom only if it exists: a name nobody has interned cannot be an owned
    // selection. The result is not kept, so a compositing manager that starts later is found by
    // the next call.
    const xcb_atom_t selection = internAtom(
        m_connection, xcb_intern_atom(m_connection, true, uint16_t(name.size()), name.constData()));
    if (selection == XCB_ATOM_NONE)
        return false;
    Reply<xcb_get_selection_owner_reply_t> owner(xcb_get_selection_owner_reply(
        m_connection, xcb_get_selection_owner(m_connection, selection), nullptr));
    return owner && owner->owner != XCB_WINDOW_NONE;
}

std::optional<X11Windows::WmClass> X11Windows::wmClass(WindowId window) const
{
    if (!m_connection)
        return std::nullopt;
    // Two NUL-terminated strings, instance then class; 1 KiB is far more than any real one.
    const auto reply = property(m_connection, window, XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 8, 256);
    if (!reply)
        return std::nullopt;
    const QByteArray value(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
    // "xterm\0XTerm\0" splits into "xterm", "XTerm" and an empty rest. An empty value splits into
    // one empty part, which the next test rejects; with a single name, value(1) below gives an
    // empty class.
    const QList<QByteArray> parts = value.split('\0');
    if (parts.isEmpty() || (parts.size() < 2 && parts.first().isEmpty()))
        return std::nullopt;
    // The strings are ISO Latin-1 by ICCCM.
    WmClass result { QString::fromLatin1(parts.value(0)), QString::fromLatin1(parts.value(1)) };
    if (result.instance.isEmpty() && result.className.isEmpty())
        return std::nullopt;
    return result;
}

std::optional<QString> X11Windows::gtkApplicationId(WindowId window) const
{
    // Type 0 in a property request means any type, so without the UTF8_STRING atom nothing is
    // asked.
    if (!m_connection || m_utf8String == XCB_ATOM_NONE)
        return std::nullopt;
    const auto reply = property(m_connection, window, m_gtkApplicationId, m_utf8String, 8, 64);
    if (!reply)
        return std::nullopt;
    const QString id = QString::fromUtf8(static_cast<const char *>(xcb_get_property_value(reply.get())),
        xcb_get_property_value_length(reply.get()));
    if (id.isEmpty())
        return std::nullopt;
    return id;
}

std::optional<qint64> X11Windows::pid(WindowId window) const
{
    if (!m_connection)
        return std::nullopt;
    const auto reply = property(m_connection, window, m_netWmPid, XCB_ATOM_CARDINAL, 32, 1);
    if (!reply || xcb_get_property_value_length(reply.get()) < 4)
        return std::nullopt;
    // xcb delivers format 32 values as packed 4-byte units, whatever the size of long, so the
    // value can be read in place.
    const auto pid = *static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    if (pid == 0)
        return std::nullopt;
    return qint64(pid);
}

bool X11Windows::activate(WindowId window) const
{
    if (!m_connection || m_netActiveWindow == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return false;
    // Source indication: pager.
    return sendToRoot(m_connection, m_root, window, m_netActiveWindow, { 2, XCB_CURRENT_TIME, XCB_WINDOW_NONE });
}

bool X11Windows::setOnAllWorkspacesBeforeMap(WindowId window) const
{
    if (!m_connection || m_netWmState == XCB_ATOM_NONE || m_netWmStateSticky == XCB_ATOM_NONE
        || m_netWmDesktop == XCB_ATOM_NONE || window == XCB_WINDOW_NONE)
        return false;
    const uint32_t allDesktops = 0xFFFFFFFF;
    // Written and checked first: if the window is gone, the call ends here with its state
    // untouched. If the state fails afterwards, the desktop value stays set.
    const auto desktop = xcb_change_property_checked(
        m_connection, XCB_PROP_MODE_REPLACE, window, m_netWmDesktop, XCB_ATOM_CARDINAL, 32, 1, &allDesktops);
    Reply<xcb_generic_error_t> desktopError(xcb_request_check(m_connection, desktop));
    if (desktopError)
        return false;
    // Keeps repeated calls from adding the atom again. The first 64 states are looked at.
    if (lists(property(m_connection, window, m_netWmState, XCB_ATOM_ATOM, 32, 64), m_netWmStateSticky))
        return true;
    const xcb_atom_t sticky = m_netWmStateSticky;
    // Appending keeps states that are already in the list; replacing would drop them.
    const auto state = xcb_change_property_checked(
        m_connection, XCB_PROP_MODE_APPEND, window, m_netWmState, XCB_ATOM_ATOM, 32, 1, &sticky);
    Reply<xcb_generic_error_t> stateError(xcb_request_check(m_connection, state));
    return !stateError;
}

std::optional<QMargins> X11Windows::requestFrameExtents(WindowId window, std::chrono::milliseconds timeout) const
{
    // The tests run from left to right, so the message goes out only after the window manager has
    // announced the request. Without that test, one that does not know it would cost the whole
    // timeout.
    if (!m_connection || window == XCB_WINDOW_NONE || m_netFrameExtents == XCB_ATOM_NONE
        || !supports(m_netRequestFrameExtents)
        || !sendToRoot(m_connection, m_root, window, m_netRequestFrameExtents, {}))
        return std::nullopt;
    // The window manager answers with a property change, which Qt's event thread reads: ask for
    // the property until it is there.
    const QDeadlineTimer deadline(timeout);
    // The property is read before the deadline is tested, so even a timeout of 0 gets one try. The
    // calling thread is blocked meanwhile, with a round trip and a 1 ms pause in each turn.
    while (true) {
        if (const auto extents = frameExtents(window))
            return extents;
        if (deadline.hasExpired())
            return std::nullopt;
        QThread::msleep(1);
    }
}

bool X11Windows::supports(quint32 atom) const
{
    if (atom == XCB_ATOM_NONE)
        return false;
    // Read anew at each call, so a change of window manager is noticed. At most 1024 atoms are
    // searched.
    return lists(property(m_connection, m_root, m_netSupported, XCB_ATOM_ATOM, 32, 1024), atom);
}

std::optional<QMargins> X11Windows::frameExtents(WindowId window) const
{
    const auto reply = property(m_connection, window, m_netFrameExtents, XCB_ATOM_CARDINAL, 32, 4);
    // Four values of 4 bytes; a shorter property would be read past its end.
    if (!reply || xcb_get_property_value_length(reply.get()) < 16)
        return std::nullopt;
    // Left, right, top, bottom.
    const auto *extents = static_cast<const uint32_t *>(xcb_get_property_value(reply.get()));
    // QMargins takes left, top, right, bottom, so the middle values change places: 1, 2, 30, 4
    // becomes QMargins(1, 30, 2, 4).
    return QMargins(int(extents[0]), int(extents[2]), int(extents[1]), int(extents[3]));
}
